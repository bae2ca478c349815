// How long an executable's own image is, from its ELF header alone.
#pragma once

#include <string>

namespace ks {

// Where the section header table of an ELF file ends: the linker (and
// objcopy) put it last, so anything appended to the program starts there.
// head holds the file's first bytes (64 are enough). -1 when they are no
// ELF header in the machine's byte order, or the table's place is absurd.
long long ElfImageLength(const std::string& head);

}  // namespace ks
