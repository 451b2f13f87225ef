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

/// Drops this process's resident code pages of the shader compiler's library: llvmpipe runs it
/// only to build a shader variant, mostly in the first frames of a scene, and it leaves some
/// 50 MiB resident. The pages stay in the system's file cache and come back on the next compile.
/// Returns the bytes advised.
size_t ReleaseCompilerPages();

}  // namespace zel::gl
