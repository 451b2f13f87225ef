/*
 * Feeds a hand-written process memory map to LibraryCodeRanges and checks which address ranges it
 * returns for a library name.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/render/gl/RendererMemory.h"

using namespace zel::gl;

// Only the compiler's code may be dropped: its relocated tables (read-only after start-up, but
// written then) and its data exist nowhere else.
TEST(RendererMemoryTest, OnlyTheLibrarysCodeMappingsAreDroppable) {
  std::istringstream maps(
      "7f0000000000-7f0000100000 r--p 00000000 08:01 42 /usr/lib/x86_64-linux-gnu/libLLVM-15.so.1\n"
      "7f0000100000-7f0003100000 r-xp 00100000 08:01 42 /usr/lib/x86_64-linux-gnu/libLLVM-15.so.1\n"
      "7f0003100000-7f0003900000 r--p 03100000 08:01 42 /usr/lib/x86_64-linux-gnu/libLLVM-15.so.1\n"
      "7f0003900000-7f0003910000 rw-p 03900000 08:01 42 /usr/lib/x86_64-linux-gnu/libLLVM-15.so.1\n"
      "7f0004000000-7f0004800000 r-xp 00000000 08:01 43 /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so\n"
      "7f0005000000-7f0005010000 rwxp 00000000 00:00 0 \n"
      "7f0006000000-7f0006001000 r-xs 00000000 08:01 44 /usr/lib/libLLVM-shared.so\n"
      "garbage line\n"
      "7f0007000000 r-xp 00000000 08:01 45 /usr/lib/libLLVM-broken.so\n"
      "7f0008000000-7f0007000000 r-xp 00000000 08:01 45 /usr/lib/libLLVM-backwards.so\n"
      "7f0009000000-7f0009200000 r-xp 00000000 08:01 46 /opt/libLLVM-17.so\n");
  // Two lines qualify, the private r-xp mappings of libLLVM-15 and libLLVM-17, whatever their
  // directory. The others drop out because they are not executable, are shared (r-xs), belong to
  // another library or to no file, or have a malformed range: no end address, or an end below the
  // start.
  auto r = LibraryCodeRanges(maps, "/libLLVM");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].start, 0x7f0000100000u);
  EXPECT_EQ(r[0].end, 0x7f0003100000u);
  EXPECT_EQ(r[1].start, 0x7f0009000000u);
  EXPECT_EQ(r[1].end, 0x7f0009200000u);
}
