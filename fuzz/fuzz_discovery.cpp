// Discovery datagrams: the handshake header, then an answer's fields (name, map, version).
#include "platform/net/NetworkDiscovery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto body = zel::NetworkDiscovery::ReadHeader({data, size}, 0x5A656C7661727261);
  zel::WireReader any({data, size});
  any.ReadInt64();
  zel::WireReader r(body ? *body : any.ok() ? std::span<const uint8_t>(data + 8, size - 8) : std::span<const uint8_t>());
  r.ReadString();
  r.ReadVarInt();
  r.ReadString();
  r.Finish();
  return 0;
}
