/*
 * Finds where a library's code is mapped by parsing /proc/self/maps, then has the kernel drop the
 * resident pages of those ranges. Malformed lines are skipped, and an unreadable listing gives an
 * empty list, for which dropping does nothing.
 */
#include "platform/render/gl/RendererMemory.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace zel::gl {

std::vector<AddressRange> LibraryCodeRanges(std::istream& maps, std::string_view library) {
  std::vector<AddressRange> out;
  std::string line;
  while (std::getline(maps, line)) {
    // "start-end perms offset dev inode path"; most lines are other mappings.
    if (line.find(library) == std::string::npos) continue;
    std::istringstream h(line);
    std::string range, perms, offset, dev, inode, path;
    if (!(h >> range >> perms >> offset >> dev >> inode >> path)) continue;
    if (perms != "r-xp" || path.find(library) == std::string::npos) continue;
    const size_t dash = range.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 >= range.size()) continue;
    char* end = nullptr;
    AddressRange r;
    r.start = std::strtoull(range.c_str(), &end, 16);
    // Parsing must stop exactly at the dash; stopping earlier means the start address holds a
    // non-hex character.
    if (end != range.c_str() + dash) continue;
    r.end = std::strtoull(range.c_str() + dash + 1, &end, 16);
    if (*end != '\0' || r.end <= r.start) continue;
    out.push_back(r);
  }
  return out;
}

std::vector<AddressRange> CompilerCodeRanges() {
  std::ifstream maps("/proc/self/maps");
  if (!maps) return {};
  return LibraryCodeRanges(maps, "/libLLVM");
}

void DropCodePages(const std::vector<AddressRange>& ranges) {
#ifdef __linux__
  // Dropped pages of a private file mapping are read from the file again on the next access, so
  // changes made in memory would be lost.
  for (const AddressRange& r : ranges) madvise(reinterpret_cast<void*>(r.start), r.end - r.start, MADV_DONTNEED);
#else
  (void)ranges;
#endif
}

}  // namespace zel::gl
