// The running process on Linux: its own executable, directory writability
// and the per-user data directory used when the program's directory is
// read-only.
#pragma once

#include <functional>
#include <string>

namespace ks {

// Full path of the running executable (readlink of /proc/self/exe); "" when
// it cannot be read.
std::string ExecutablePath();

// The directory part of a path, up to and including its last "/" ("" when
// the path holds no "/").
std::string DirectoryOf(const std::string& path);

// True when files can be created in the directory ("" is the current one).
bool DirectoryWritable(const std::string& dir);

// $XDG_DATA_HOME/<name>/ (else $HOME/.local/share/<name>/), created with
// mode 0700 where missing (unless make is false); ends in "/". "" when
// neither variable is set or the directory cannot be made.
std::string UserDataDir(const std::function<std::string(const std::string&)>& getenv,
                        const std::string& name, bool make = true);

}  // namespace ks
