// The end of an ELF image read from its header.
#include "platform/elf_image.h"

#include <elf.h>

#include <cstring>

namespace ks {

long long ElfImageLength(const std::string& head) {
  if (head.size() < sizeof(Elf64_Ehdr) || std::memcmp(head.data(), ELFMAG, SELFMAG) != 0) return -1;
  const unsigned char klass = static_cast<unsigned char>(head[EI_CLASS]);
  const unsigned char order = static_cast<unsigned char>(head[EI_DATA]);
  const unsigned char native = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
  if (order != native) return -1;
  unsigned long long offset = 0, entries = 0, entrySize = 0;
  if (klass == ELFCLASS64) {
    Elf64_Ehdr h;
    std::memcpy(&h, head.data(), sizeof h);
    offset = h.e_shoff;
    entries = h.e_shnum;
    entrySize = h.e_shentsize;
  } else if (klass == ELFCLASS32) {
    Elf32_Ehdr h;
    std::memcpy(&h, head.data(), sizeof h);
    offset = h.e_shoff;
    entries = h.e_shnum;
    entrySize = h.e_shentsize;
  } else {
    return -1;
  }
  // No table, or one past any size a program file has.
  if (offset == 0 || entries == 0 || entrySize == 0 || offset > (1ull << 40) || entries * entrySize > (1ull << 24))
    return -1;
  return static_cast<long long>(offset + entries * entrySize);
}

}  // namespace ks
