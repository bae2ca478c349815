// Copy of the running program to drive A: a placeholder until the copy is
// built; the menu entry returns at once.
#include "options/copy_program.h"

namespace ks {

void CopyProgram(State&, Platform&) {}

}  // namespace ks
