/*
 * Converts JSON values from authored data into vectors, colours, rotations, curves and node
 * references. Each reader checks the shape of the value and reports a mismatch through Fail with
 * the field's name, then returns. Several write into the output as they go, so a failed read can
 * leave it partly changed. Node references are not looked up here but queued with their scope and
 * an assign callback.
 */
#include "platform/core/FieldReader.h"

#include <cstdlib>

namespace zel {

AssetStore* FieldReader::Assets() { return engine_ ? &engine_->assets() : nullptr; }

void FieldReader::ReadVec(const json& j, float* out, int n, const std::string& where) {
  static const char* names[] = {"x", "y", "z", "w"};
  if (j.is_array()) {
    if (static_cast<int>(j.size()) != n) return Fail(where, "expected " + std::to_string(n) + " numbers");
    for (int i = 0; i < n; ++i) {
      if (!FiniteNumber(j[i], out[i])) return Fail(where, "expected " + std::to_string(n) + " finite numbers");
    }
    return;
  }
  if (j.is_object()) {
    // Object members are optional and missing ones keep their current value: {"y": 2} read into
    // (1, 1, 1) gives (1, 2, 1). An array, by contrast, must have exactly n entries.
    for (int i = 0; i < n; ++i) {
      auto it = j.find(names[i]);
      if (it != j.end()) {
        if (!FiniteNumber(*it, out[i])) return Fail(where, std::string("member ") + names[i] + " is not a finite number");
      }
    }
    return;
  }
  Fail(where, "expected " + std::to_string(n) + " numbers");
}

void FieldReader::ReadColor(const json& j, Color& out, const std::string& where) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (s.size() >= 7 && s[0] == '#' && (s.size() == 7 || s.size() == 9)) {
      char* end = nullptr;
      unsigned long v = std::strtoul(s.c_str() + 1, &end, 16);
      if (end && *end == 0) {
        // Six digits get an opaque alpha appended so both forms unpack alike: #ff8000 becomes
        // 0xFF8000FF, which is red 1, green about 0.5, blue 0 and alpha 1.
        if (s.size() == 7) v = (v << 8) | 0xFF;
        out = Color(((v >> 24) & 0xFF) / 255.0f, ((v >> 16) & 0xFF) / 255.0f, ((v >> 8) & 0xFF) / 255.0f,
                    (v & 0xFF) / 255.0f);
        return;
      }
    }
    return Fail(where, "expected a colour #rrggbb or #rrggbbaa");
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    for (size_t i = 0; i < j.size(); ++i) {
      if (!FiniteNumber(j[i], out[static_cast<int>(i)])) return Fail(where, "expected colour channels as finite numbers");
    }
    // Three channels mean opaque, whereas an object without "a" leaves the existing alpha alone.
    if (j.size() == 3) out.a = 1.0f;
    return;
  }
  if (j.is_object()) {
    static const char* names[] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i) {
      auto it = j.find(names[i]);
      if (it == j.end()) continue;
      if (!FiniteNumber(*it, out[i])) return Fail(where, std::string("member ") + names[i] + " is not a finite number");
    }
    return;
  }
  Fail(where, "expected a colour");
}

void FieldReader::ReadQuat(const json& j, Quat& out, const std::string& where) {
  if (j.is_array() && j.size() == 3) {
    Vec3 e;
    ReadVec(j, &e[0], 3, where);
    out = Euler(e);  // Euler angles in degrees
    return;
  }
  if ((j.is_array() && j.size() == 4) || j.is_object()) {
    // Starts at the identity rotation, so members missing from an object default to it.
    Vec4 q(0, 0, 0, 1);
    ReadVec(j, &q[0], 4, where);
    // The JSON order is x, y, z, w but the constructor takes w first. Normalizing lets authors
    // write unscaled values: [0, 0, 0, 2] becomes the identity.
    out = glm::normalize(Quat(q.w, q.x, q.y, q.z));
    return;
  }
  Fail(where, "expected Euler angles [x, y, z] or a quaternion [x, y, z, w]");
}

void FieldReader::ReadCurve(const json& j, Curve& out, const std::string& where) {
  // A bare array is accepted as the key list itself and always uses smooth tangents.
  const json* keys = &j;
  bool linear = false;
  if (j.is_object()) {
    auto it = j.find("keys");
    if (it == j.end()) return Fail(where, "a curve needs \"keys\"");
    keys = &*it;
    if (auto m = j.find("mode"); m != j.end()) {
      if (!m->is_string() || (*m != "linear" && *m != "smooth")) return Fail(where, "curve mode is \"linear\" or \"smooth\"");
      linear = *m == "linear";
    }
    for (auto& [k, v] : j.items())
      if (k != "keys" && k != "mode") return Fail(where, "unknown curve member '" + k + "'");
  }
  if (!keys->is_array() || keys->empty()) return Fail(where, "a curve needs at least one key");
  out.keys.clear();
  bool needTangents = false;
  float lastTime = -std::numeric_limits<float>::infinity();
  for (auto& k : *keys) {
    if (!k.is_array() || (k.size() != 2 && k.size() != 4)) return Fail(where, "a key is [time, value] or [time, value, in, out]");
    float v[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < k.size(); ++i)
      if (!FiniteNumber(k[i], v[i])) return Fail(where, "curve keys hold finite numbers");
    CurveKey key{v[0], v[1], 0, 0};
    if (k.size() == 4) {
      key.inTangent = v[2];
      key.outTangent = v[3];
    } else {
      needTangents = true;
    }
    // Strictly increasing times give Evaluate the sorted keys its search needs and rule out
    // segments of zero length.
    if (key.time <= lastTime) return Fail(where, "curve keys must be in increasing time");
    lastTime = key.time;
    out.keys.push_back(key);
  }
  if (needTangents) {
    // AutoTangents overwrites every key, so it runs on a copy and only the keys written as two
    // numbers are taken back. Authored tangents survive, and the indices match because each JSON
    // key produced one curve key.
    Curve auto_ = out;
    auto_.AutoTangents(linear);
    for (size_t i = 0; i < out.keys.size(); ++i)
      if ((*keys)[i].size() == 2) out.keys[i] = auto_.keys[i];
  }
}

void FieldReader::ReadRef(const json& j, const std::string& where, std::function<bool(Node*)> assign) {
  if (j.is_null()) {
    assign(nullptr);
    return;
  }
  if (!j.is_string()) return Fail(where, "expected a node path");
  if (!refs_) return Fail(where, "references cannot be used here");
  // The path is stored with its scope and a label for messages, and assign is not called yet. A
  // null value above needs no lookup and is assigned at once.
  refs_->push_back({j.get<std::string>(), scope_, refPrefix_ + "field '" + where + "'", std::move(assign)});
}

}  // namespace zel
