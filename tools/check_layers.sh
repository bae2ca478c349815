#!/usr/bin/env bash
# Prints every include that runs upward (or sideways between two folders of
# one layer) in the program's folders, every call in the store that draws,
# reads a key, sounds or ends the program, every use of the platform in the
# store (it takes its context), every raw POSIX file call in the store (its
# files go through platform/file_system.h), and every stored
# code written as a bare letter or number where its list names it (the
# names are in store/option_lists.h and store/settings_layout.h); exits 1
# when there is any.
# Layers, bottom first; a folder may include its own files and lower layers.
set -euo pipefail
cd "$(dirname "$0")/.."

rank_of() {
  case "$1" in
    platform*)         echo 0 ;;
    store*)            echo 1 ;;
    ui*)               echo 2 ;;
    datascreen*)       echo 3 ;;
    options*|report*|export*|help*|resident*) echo 4 ;;
    app*)              echo 5 ;;
    *)                 echo -1 ;;
  esac
}

bad=0
while IFS= read -r file; do
  from=$(dirname "$file")
  rf=$(rank_of "$from")
  while IFS= read -r inc; do
    to=$(dirname "$inc")
    [ "$to" = "$from" ] && continue
    rt=$(rank_of "$to")
    [ "$rt" -lt 0 ] && continue
    if [ "$rt" -gt "$rf" ] || { [ "$rt" -eq "$rf" ] && [ "${to%%/*}" != "${from%%/*}" ]; }; then
      echo "$file includes $inc"
      bad=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find platform store ui datascreen options report export help resident app \
           \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort)

# The model never draws, reads a key, sounds or ends the program.
ui_calls='Locate|Print|Cls|SetColor|SetColorByte|CursorShape|Sound|WaitKey|PollKey|FlushScreen'
ui_calls+='|FlushProgress|RoutineTag|WarningBeep|WaitSeconds|PauseAndEnd|CenterPrint|StatusLine'
ui_calls+='|FunctionKeyBar|ShowHelp[A-Za-z]*|ShowErrorMessage|InvalidKey|exit|_exit|abort|quick_exit'
if grep -nE "(^|[^A-Za-z0-9_.>])(${ui_calls})\(|pf\.(screen|keys|display)\b" store/*.cpp store/*.h; then
  bad=1
fi
# The store takes its context (store/store_context.h), never the platform,
# and leaves the host in it to the events.
if grep -nE "\bPlatform\b|(\.|->)host\b" $(ls store/*.cpp store/*.h | grep -v '^store/store_context\.'); then
  bad=1
fi
# The store's files go through the platform's file system, never the system.
posix_calls='open|openat|creat|close|read|write|pread|pwrite|lseek|stat|fstat|lstat|fstatat|fsync'
posix_calls+='|fdatasync|ftruncate|truncate|fchmod|chmod|fcntl|flock|dup|dup2|realpath|rename|renameat'
posix_calls+='|unlink|unlinkat|access|faccessat|mkdir|rmdir|opendir|readdir|closedir|mkstemp|fopen|umask'
if grep -nE "(^|[^A-Za-z0-9_.>])(${posix_calls})\(" store/*.cpp store/*.h; then
  bad=1
fi
# A stored code is used by its name: a setting compared with, set to or
# given in a table as a character literal, in any folder ...
char="'([^'\\\\]|\\\\.)'"
if grep -nE "GetByte\([^;]*pos::k[A-Za-z0-9]+\)\s*(==|!=)\s*${char}|SetByte\([^;]*pos::k[A-Za-z0-9]+,\s*${char}\)|\{\s*pos::k[A-Za-z0-9]+,\s*${char}" \
     $(find platform store ui datascreen options report export help resident app \( -name '*.cpp' -o -name '*.h' \) | sort); then
  bad=1
fi
# ... and, where the codes of a setting are turned into behaviour (the
# store's formats and rules, the data screen, the command-line tools), a code
# held in a variable compared with a literal, a switch over literal codes, or
# a letter handed back as a code.
code_files=$(ls store/*.cpp store/*.h datascreen/*.cpp app/command_tools.cpp 2>/dev/null)
if grep -nE "(^|[^A-Za-z0-9_.>])(code|mode|place)\s*(==|!=|>=|<=|<|>)\s*(${char}|[0-9]+\b)|case ${char}:|return '[A-Za-z0-9]';" \
     $code_files; then
  bad=1
fi
exit $bad
