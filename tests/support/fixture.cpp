// The test world: temporary directory, fixed clock, headless platform.
#include "support/fixture.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/kestrune.h"
#include "ui/ui.h"

namespace kstest {

// A directory of the test's own: when none can be made the test fails
// here, and nothing else (never the shared temporary directory) is used
// or removed in its place.
static std::filesystem::path MakeTempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kstest-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in tmpl itself, so the string returned below is
  // the directory just made.
  if (!mkdtemp(tmpl.data()))
    throw std::runtime_error("cannot make a test directory " + tmpl + ": " + std::strerror(errno));
  return std::filesystem::path(tmpl);
}

World::World() : dir(MakeTempDir()) {
  clock.Set(2026, 12, 20, 9, 0, 0);
  ks::InitHeadless(pf, keys, clock);
  // The lambda holds this World's address, one reason a World can't be copied. It looks in env at
  // each call, so a test may change env after construction, and an unset name reads as "".
  pf.getenv = [this](const std::string& name) {
    auto it = env.find(name);
    return it == env.end() ? std::string() : it->second;
  };
  // Must follow the assignment above, since the file table takes the function pf has at this
  // moment.
  pf.files.getenv = pf.getenv;
  ks::NameThePlatform(pf);
  st.progDir = dir.string() + "/";
  ks::ShowStoreWork(st);
}

World::~World() {
  // Files are closed before their directory goes. The error_code form of remove_all reports
  // failure without throwing out of the destructor.
  ks::FileCloseAll(pf.files);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

std::string World::Row(int row) const {
  std::string r = ks::RowText(pf.screen, row);
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

void World::Defaults(const std::string& base) {
  st.baseName = Path(base);
  ks::NewFileDefaults(st);
  ks::ApplyStartupValues(st);
  st.slotCount = 5 * ks::GetByte(st.sb, ks::pos::kRecordCount5);
  // Clears index 0 and the slots past slotCount too, so nothing from an earlier setup stays
  // behind.
  for (int i = 0; i <= ks::kMaxSlots; ++i) st.slot[i] = ks::EmptyRecord();
  ks::BuildFieldTable(st);
}

// Unlike Defaults, this takes base as it stands; for a file in the test directory pass Path(name).
int World::LoadAsAtStart(const std::string& base) {
  st.baseName = base;
  ks::OpenResult opened = ks::OpenForChanging(st, pf);
  return opened.inUse ? -1 : opened.error;
}

void PutRecord(ks::State& st, int slot, const TestRecord& r) {
  st.slot[static_cast<size_t>(slot)] = ks::EmptyRecord();
  const std::pair<int, const std::string*> texts[] = {
      {ks::kFKey1, &r.key1}, {ks::kFKey2, &r.key2}, {ks::kFKey3, &r.key3}, {ks::kFUser, &r.remarks}};
  for (const auto& [field, text] : texts) {
    std::string v = *text;
    // Longer text is cut and shorter text padded. The max keeps a negative width from becoming a
    // huge size_t.
    v.resize(static_cast<size_t>(std::max(ks::FieldAttr(st, field, ks::kFtRecLen), 0)), r.pad);
    ks::SetField(st, slot, field, v);
  }
  ks::SetRecExpense(st, slot, r.expense);
  ks::SetRecDate(st, slot, r.date);
  ks::SetRecStart(st, slot, r.start);
  ks::SetRecStop(st, slot, r.stop);
  if (r.total) ks::SetRecTotal(st, slot, *r.total);
}

std::string PackedRecord(const TestRecord& r) {
  auto padded = [&r](std::string s, size_t n) {
    s.resize(n, r.pad);
    return s;
  };
  // The text takes 10 + 9 + 5 + 26 = 50 bytes, whatever the field table says; the numbers follow
  // in this fixed order.
  return padded(r.key1, 10) + padded(r.key2, 9) + padded(r.key3, 5) + padded(r.remarks, 26) +
         ks::PackSingle(r.expense) + ks::PackInt255(r.date) + ks::PackInt255(r.start) +
         ks::PackInt255(r.stop) + ks::PackInt255(r.total.value_or(0));
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int InChild(const std::function<int()>& fn, bool asUser) {
  // Output still buffered at the fork would exist in both processes and could appear twice.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // Groups go first, because after setuid the process may no longer change them.
    if (asUser && geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(125);
    _exit(fn());
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  // A child killed by signal 11 gives 139.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string HelpStorePath() {
  std::string p = std::string(KS_BUILD_DIR) + "/help/helpstore.bin";
  return access(p.c_str(), R_OK) == 0 ? p : std::string();
}

}  // namespace kstest
