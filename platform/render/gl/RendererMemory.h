#pragma once
/// Memory the software renderer (Mesa's llvmpipe) leaves resident that the window may hand back:
/// the shader compiler's code pages.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <string_view>
#include <vector>

namespace zel::gl {

struct AddressRange {
  uintptr_t start = 0, end = 0;
};

/// The code mappings of `library` (a path fragment, "/libLLVM") in a /proc/PID/maps listing:
/// read-only and executable, so never written and always the same as the file, and safe to drop.
/// Its other mappings hold relocated tables that exist only in memory and are never listed.
std::vector<AddressRange> LibraryCodeRanges(std::istream& maps, std::string_view library);

/// The code mappings of the shader compiler's library (libLLVM) in this process; they stay put
/// while the library is loaded, so they are looked up once.
std::vector<AddressRange> CompilerCodeRanges();

/// Drops this process's resident pages in the ranges: llvmpipe runs the compiler only to build a
/// shader variant, mostly in a scene's first frames, and it leaves some 50 MiB of code resident.
/// The pages stay in the system's file cache and come back on the next compile.
void DropCodePages(const std::vector<AddressRange>& ranges);

}  // namespace zel::gl
