#!/usr/bin/env bash
# Prints every include that runs upward (or sideways between two folders of
# one layer) in the program's folders; exits 1 when there is any.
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
exit $bad
