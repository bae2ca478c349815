// Drives the data screen with a sequence of keys chosen by bytes: any
// settings the bytes pick, any keys, on the headless screen. Shared by a
// test and a fuzz target; the program must never crash or read outside its
// slots, fields or screen, whatever is typed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/kestrune.h"
#include "platform/keys.h"
#include "ui/ui.h"
#include "platform/platform.h"
#include "datascreen/datascreen.h"
#include "store/store.h"
#include "tests/support/memory_file_system.h"

namespace kstest {

inline const std::vector<std::string>& MonkeyKeys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k = {ks::kKeyUp,    ks::kKeyDown,  ks::kKeyLeft,     ks::kKeyRight,
                                  ks::kKeyHome,  ks::kKeyEnd,   ks::kKeyPgUp,     ks::kKeyPgDn,
                                  ks::kKeyIns,   ks::kKeyDel,   ks::kKeyTab,      ks::kKeyShiftTab,
                                  ks::kKeyEnter, ks::kKeyBackspace, ks::kKeyShiftF7, ks::KeyF(5),
                                  ks::KeyF(6),   ks::KeyF(7),   ks::KeyF(8),      ks::KeyF(1),
                                  ks::KeyF(3)};
    for (const char* s : {"0", "1", "2", "5", "9", ":", ".", "/", "-", " ", "a", "Z", "~"}) k.push_back(s);
    k.push_back(std::string(1, static_cast<char>(0xB1)));
    k.push_back(std::string(1, static_cast<char>(0x07)));
    return k;
  }();
  return keys;
}

// The largest ring, in fives, an input can ask for: a larger ring takes the
// same paths, only over more slots.
inline constexpr int kMonkeyRingLimit5 = 24;

// Runs one sequence on st, a new State or one a ReusedState made fresh.
// The first bytes choose the settings that shape the fields and the rules
// (with keepLayout they stay the defaults) and a ring of 20 to 120 slots;
// the rest are keys.
// Returns whether the state still holds together afterwards: every slot its
// record length, the current record within the ring, the cursor on the
// screen (or just past its last column, after printing there).
inline bool RunKeyMonkey(ks::State& st, const uint8_t* data, size_t size, bool keepLayout = false) {
  ks::HeadlessKeys keys;
  keys.idleBudget = 0;  // nothing waits for typed keys
  ks::FixedClock clock;
  clock.Set(2026, 12, 20, 9, 0, 0);
  // The files the keys reach live in memory. The first byte gives the data
  // file a directory (its stores then succeed) or none (every open fails).
  MemoryFileSystem files;
  if (size > 0 && (data[0] & 2)) files.MakeDirectory("/ks-monkey");
  ks::Platform pf;
  ks::InitHeadless(pf, keys, clock);
  UseMemoryFiles(pf.files, files);
  ks::ShowStoreWork(st);
  st.sw.quiet = size > 0 && (data[0] & 1);
  st.baseName = "/ks-monkey/kestrune";
  ks::NewFileDefaults(st);
  ks::ApplyStartupValues(st);
  size_t at = 1;
  auto next = [&](uint8_t fallback) { return at < size ? data[at++] : fallback; };
  using namespace ks::pos;
  for (ks::SPos p : {kKey1Width, kKey1SepCol, kKey2Width, kKey2SepCol, kKey3Width, kKey3SepCol, kUserWidth,
                     kUserSepCol, kKey1SepChar, kKey2SepChar, kKey3SepChar, kUserSepChar, kTimeUnit,
                     kMinimumUnits, kPartialUnits, kClockType, kShortDateFormat, kExpenseDecimalPos,
                     kRepeatingKeys, kShowInterruptBy, kWarningSounds, kInsertMode}) {
    uint8_t v = next(ks::GetByte(st.sb, p));
    if (!keepLayout) ks::SetByte(st.sb, p, v);
  }
  const int minimum5 = ks::kMinSlots / 5;
  st.slotCount = 5 * (minimum5 + next(10 - minimum5) % (kMonkeyRingLimit5 - minimum5 + 1));
  ks::SetByte(st.sb, kRecordCount5, static_cast<uint8_t>(st.slotCount / 5));
  // The ring's slots empty records, those past it as the start leaves them.
  for (int i = 1; i <= st.slotCount; ++i) st.slot[static_cast<size_t>(i)].assign(ks::kRecordLen, '\0');
  ks::BuildFieldTable(st);
  // A few records of a morning, some running: yesterday's and today's
  // mixed, which the first redraw sorts, or already in the ring's order.
  const uint8_t pick = next(6);
  const int records = pick % 40;
  const bool inOrder = pick / 40 % 2 == 1;
  for (int r = 0; r < records && r < st.slotCount; ++r) {
    int slot = st.slotCount - records + r + 1;
    const int yesterday = inOrder ? r < records / 2 : r % 2;
    ks::SetField(st, slot, ks::kFKey1, std::string(1, static_cast<char>('A' + r % 3)));
    ks::SetRecDate(st, slot, ks::DayNumber(2026, 12, 20 - yesterday));
    ks::SetRecStart(st, slot, 1400 + 30 * r);
    if (r % 4 != 3) ks::SetRecStop(st, slot, 1400 + 30 * r + (next(40) % 120));
  }
  ks::SetWord(st.sb, kCurrentIndex, st.slotCount);
  ks::SetByte(st.sb, kCursorRow, 20);
  ks::SetByte(st.sb, kCursorCol, static_cast<uint8_t>(ks::FieldAttr(st, ks::kFKey1, ks::kFtStart)));
  ks::DrawFrame(st, pf);
  ks::RefreshScreen(st, pf);
  const auto& table = MonkeyKeys();
  for (; at < size; ++at) {
    // An end (Esc, a fatal message) ends only this key: the next key
    // carries on with whatever state the end left behind.
    try {
      ks::DispatchKey(st, pf, table[data[at] % table.size()]);
    } catch (const ks::ProgramEnd&) {
    }
    clock.Advance(data[at] % 7 == 0 ? 20 : 1);
  }
  ks::StoreField(st, pf);
  for (int i = 1; i <= st.slotCount; ++i)
    if (st.slot[static_cast<size_t>(i)].size() != static_cast<size_t>(ks::kRecordLen)) return false;
  int current = ks::GetWord(st.sb, kCurrentIndex);
  return current >= 1 && current <= st.slotCount && pf.screen.row >= 1 && pf.screen.row <= ks::kRows &&
         pf.screen.col >= 1 && pf.screen.col <= ks::kCols + 1;
}

// The same on a State of its own.
inline bool RunKeyMonkey(const uint8_t* data, size_t size, bool keepLayout = false) {
  ks::State st;
  return RunKeyMonkey(st, data, size, keepLayout);
}

}  // namespace kstest
