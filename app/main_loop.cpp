// The main loop: one key at a time to the data screen, and to the screen
// that a data-screen key opens.
#include "app/kestrune.h"
#include "datascreen/datascreen.h"
#include "export/export.h"
#include "options/options.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "report/report.h"
#include "resident/control.h"
#include "store/store.h"
#include "ui/editors.h"

namespace ks {

void DispatchKey(State& st, Platform& pf, const std::string& key) {
  switch (DataScreenKey(st, pf, key)) {
    case KeyReaction::kNone:
      return;
    case KeyReaction::kExport:
      ExportScreen(st, pf);
      return;
    case KeyReaction::kReport:
      ReportSettings(st, pf);
      SetByte(st.sb, pos::kScreenCode, val::kScreenData);
      return;
    case KeyReaction::kOptions:
      OptionsMenu(st, pf);
      return;
    case KeyReaction::kPopDown: {
      // Once the kernel holds the image this process has nothing left to do.
      ResidentStep step = F4PopDown(st, pf);
      if (step == ResidentStep::Gone) EndPoppedDown(st, pf);
      if (step == ResidentStep::KernelGone) KernelGoneEnd(st, pf);
      return;
    }
  }
}

void MainLoop(State& st, Platform& pf) {
  SetByte(st.sb, pos::kScreenCode, val::kScreenData);
  int shown = -1;
  while (true) {
    if (st.key == kKeyEsc) {
      // While resident, Esc asks the kernel whether the program may go.
      ResidentStep step = st.resident ? ResidentEsc(st, pf) : ResidentStep::Unload;
      if (step == ResidentStep::Unload) break;
      if (step == ResidentStep::KernelGone) KernelGoneEnd(st, pf);
      st.key.clear();
    }
    PlaceDataCursor(st, pf);
    std::string key = st.key;
    st.key.clear();
    DispatchKey(st, pf, key);
    // A note a handler left (a record made long by the rules) goes on the
    // help area once the screen is drawn.
    if (!st.helpNote.empty()) ShowHelpNote(st, pf);
    // A handler may leave the next key in st.key; otherwise read one.
    if (st.key.empty()) st.key = PollKey(pf);
    if (st.key.empty()) st.key = IdleLoop(st, pf, shown);
  }
  ExitPath(st, pf);
}

}  // namespace ks
