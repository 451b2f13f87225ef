/*
 * Turns a JSON settings object into SceneLighting, starting from the defaults and overwriting the
 * values present. One Section per group (sun, ambient, fog, sky) reads typed members and notes the
 * keys asked for, so that Finish can reject the rest; it must therefore run after the reads. The
 * sections share one error string, which keeps the first problem, and an error there makes the
 * whole result fail.
 */
#include "platform/render/RenderSettings.h"

#include <set>

namespace zel {

namespace {

using json = nlohmann::json;

// Leaves out untouched on failure. The string is checked first so that stoi sees nothing but hex
// digits: "#ff8000" gives about (1, 0.502, 0) with alpha 1. Array numbers are taken as they are,
// without clamping.
bool ReadColor(const json& j, Color& out) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
      return false;
    auto hex = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0f; };
    out = Color(hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f);
    return true;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    for (auto& v : j)
      if (!v.is_number()) return false;
    out = Color(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f);
    return true;
  }
  return false;
}

// Reads the listed members of one settings object; unknown members fail.
class Section {
 public:
  // Keeps pointers to the JSON and the name, so both must outlive the section. A missing group is
  // no error: obj_ stays null and the reads change nothing.
  Section(const json& root, const char* name, std::string& error) : error_(error), name_(name) {
    if (!root.contains(name)) return;
    obj_ = &root[name];
    if (!obj_->is_object()) Fail("", "expected an object");
  }
  void Float(const char* key, float& out) {
    if (auto* v = Get(key)) {
      if (v->is_number()) out = v->get<float>();
      else Fail(key, "expected a number");
    }
  }
  void Bool(const char* key, bool& out) {
    if (auto* v = Get(key)) {
      if (v->is_boolean()) out = v->get<bool>();
      else Fail(key, "expected true or false");
    }
  }
  void Col(const char* key, Color& out) {
    if (auto* v = Get(key))
      if (!ReadColor(*v, out)) Fail(key, "expected \"#rrggbb\" or [r, g, b(, a)]");
  }
  void Direction(const char* key, Vec3& out) {
    if (auto* v = Get(key)) {
      if (v->is_array() && v->size() == 3 && (*v)[0].is_number() && (*v)[1].is_number() && (*v)[2].is_number()) {
        Vec3 d((*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>());
        // A near-zero vector has no usable direction, and normalizing it would divide by about
        // zero; [0, -2, 0] becomes [0, -1, 0].
        if (glm::length(d) > 1e-6f) {
          out = glm::normalize(d);
          return;
        }
      }
      Fail(key, "expected a non-zero [x, y, z]");
    }
  }
  void Finish() {
    if (!obj_ || !obj_->is_object()) return;
    for (auto& [k, v] : obj_->items())
      if (!seen_.count(k)) Fail(k.c_str(), "unknown setting");
  }

 private:
  const json* Get(const char* key) {
    seen_.insert(key);
    // The contains test is needed because operator[] on a const json object must not be given a
    // missing key.
    if (!obj_ || !obj_->is_object() || !obj_->contains(key)) return nullptr;
    return &(*obj_)[key];
  }
  // Later errors are dropped. A key gives "settings.sun.intensity: expected a number"; an empty
  // key names the group alone.
  void Fail(const char* key, const std::string& msg) {
    if (!error_.empty()) return;
    error_ = std::string("settings.") + name_ + (*key ? std::string(".") + key : "") + ": " + msg;
  }
  std::string& error_;
  const char* name_;
  const json* obj_ = nullptr;
  std::set<std::string> seen_;
};

}  // namespace

Result<SceneLighting> SceneLighting::FromJson(const json& settings) {
  SceneLighting l;
  // Null settings mean the defaults, not an error.
  if (settings.is_null()) return l;
  if (!settings.is_object()) return Error{"settings: expected an object"};
  std::string err;
  Section sun(settings, "sun", err);
  sun.Direction("direction", l.sun.direction);
  sun.Col("color", l.sun.color);
  sun.Float("intensity", l.sun.intensity);
  sun.Finish();
  Section amb(settings, "ambient", err);
  amb.Col("sky", l.ambient.sky);
  amb.Col("ground", l.ambient.ground);
  amb.Finish();
  Section fog(settings, "fog", err);
  fog.Bool("enabled", l.fog.enabled);
  fog.Col("color", l.fog.color);
  fog.Float("start", l.fog.start);
  fog.Float("end", l.fog.end);
  fog.Finish();
  Section sky(settings, "sky", err);
  sky.Col("top", l.sky.top);
  sky.Col("horizon", l.sky.horizon);
  sky.Col("bottom", l.sky.bottom);
  sky.Finish();
  if (!err.empty()) return Error{err};
  return l;
}

}  // namespace zel
