// The base name from which the data file and every other file name is formed.
#include <string>
#include <sys/stat.h>

#include "app/kestrune.h"
#include "platform/platform.h"
#include "platform/process.h"

namespace ks {

static std::string DefaultFileName() { return std::string(kProgramName).substr(0, 8); }

bool ProgramDirHoldsData(const std::string& progDir) {
  // An installed program (one in a bin directory: /usr/local/bin, ~/bin)
  // keeps its data per user, as one whose directory cannot be written.
  std::string dir = progDir;
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  bool installed = dir == "bin" || (dir.size() > 4 && dir.compare(dir.size() - 4, 4, "/bin") == 0);
  return !installed && DirectoryWritable(progDir);
}

std::string DefaultBaseName(const std::string& progDir, Platform& pf, bool makeDataDir) {
  // A data file that already lies beside the program is kept there; a new
  // one goes to the per-user data directory, so that the program's
  // directory (a build directory, say) can be removed without the records.
  struct stat sb;
  const std::string beside = progDir + DefaultFileName();
  if (stat((beside + ".dat").c_str(), &sb) == 0 && S_ISREG(sb.st_mode)) return beside;
  std::string dataDir = UserDataDir(pf.getenv, kDataDirName, makeDataDir);
  // Without a home the program directory is still the best guess; the data
  // file's open then reports why it cannot be written.
  return (dataDir.empty() ? progDir : dataDir) + DefaultFileName();
}

std::string ChooseBaseName(const std::string& defaultBase, const std::string& envName,
                           const std::string& argName) {
  std::string base = defaultBase;
  if (!envName.empty()) base = envName;
  if (!argName.empty()) base = argName;
  // Only the last path component loses its extension: directories such as
  // ~/.local keep their dots, and a name that starts with a dot keeps it.
  size_t slash = base.rfind('/');
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = base.find('.', start);
  if (dot != std::string::npos && dot > start) base.erase(dot);
  return base;
}

}  // namespace ks
