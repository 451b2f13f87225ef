#pragma once
/// Message kinds of the network manager. Every message starts with its kind byte and the
/// object's net id (var-uint):
///   Spawn    (host -> client, reliable): owned-by-you bool, then each behaviour's full state
///   Despawn  (host -> client, reliable): nothing more
///   State    (host -> client, reliable): each behaviour's change state
///   Command  (client -> host, reliable): behaviour index, call index (var-uints), arguments
///   Rpc      (host -> client, reliable): behaviour index, call index, arguments
///   Pose     (either way, unreliable):   behaviour index, owner's time (float, s), position
///            (3 floats, m), rotation (4 floats, unit quaternion w x y z)
#include <cstdint>

namespace zel {

enum class NetMessage : uint8_t { Spawn = 1, Despawn = 2, State = 3, Command = 4, Rpc = 5, Pose = 6 };

}  // namespace zel
