// Every value decoder: a script of reads driven by the input; whatever decodes must write back
// to the same bytes.
#include <cstdlib>

#include "platform/net/WireReader.h"
#include "platform/net/WireWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  zel::WireReader r({data + 1, size - 1});
  zel::WireWriter back;
  uint8_t script = data[0];
  for (int step = 0; r.ok() && !r.AtEnd() && step < 64; ++step) {
    switch ((script + step) % 8) {
      case 0: back.WriteBool(r.ReadBool()); break;
      case 1: back.WriteFloat(r.ReadFloat()); break;
      case 2: back.WriteInt64(r.ReadInt64()); break;
      case 3: back.WriteVarInt(r.ReadVarInt()); break;
      case 4: back.WriteString(r.ReadString()); break;
      case 5: back.WriteBytes(r.ReadBytes()); break;
      case 6: back.WriteFloats(r.ReadFloats()); break;
      case 7: back.WriteUInt16(r.ReadUInt16()); break;
    }
  }
  if (r.ok()) {
    // Re-read what was written: the same script must decode it whole.
    zel::WireReader again(back.bytes());
    for (int step = 0; again.ok() && !again.AtEnd() && step < 64; ++step) {
      switch ((script + step) % 8) {
        case 0: again.ReadBool(); break;
        case 1: again.ReadFloat(); break;
        case 2: again.ReadInt64(); break;
        case 3: again.ReadVarInt(); break;
        case 4: again.ReadString(); break;
        case 5: again.ReadBytes(); break;
        case 6: again.ReadFloats(); break;
        case 7: again.ReadUInt16(); break;
      }
    }
    if (!again.Finish()) abort();
  }
  return 0;
}
