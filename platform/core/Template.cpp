/*
 * Turns JSON node trees into live nodes in two passes. Expand first produces plain JSON: it pulls
 * in nested template files, applies their overrides and leaves "$file" and "$scope" marks for the
 * second pass. Builder then creates nodes and components, and ResolveRefs fills in references once
 * the whole tree exists, because a reference may point at a node built later. Load caches expanded
 * trees by path in the engine's asset store, while InstantiateRoots expands its roots on each
 * call. Both instantiating methods build between BeginBatch and EndBatch and destroy what they
 * made on failure.
 */
#include "platform/core/Template.h"

#include "platform/core/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/TypeRegistry.h"

namespace zel {
using json = nlohmann::json;

namespace {

// Expand counts child levels as well as template includes, starting at 0, so levels 0 to 16 pass
// and level 17 fails. This is what stops a template that includes itself.
constexpr int kMaxDepth = 16;
// Members that a template node sets on the nested root and that an override may set on its target.
// Build handles the same names one by one, so a new key needs a branch there too.
const char* const kNodeKeys[] = {"name", "position", "rotation", "scale", "active", "layer"};

std::string Where(const std::string& file, const std::string& nodePath) { return file + ": node '" + nodePath + "'"; }

// Looks at direct children only, and the first of several with the same name wins. The pointer
// leads into the node's own array, so it must not be kept across changes to that array.
json* FindChild(json& node, const std::string& name) {
  auto it = node.find("children");
  if (it == node.end()) return nullptr;
  for (auto& c : *it)
    if (c.value("name", std::string()) == name) return &c;
  return nullptr;
}

// Walks one segment at a time, skipping empty and "." segments, so "" and "." both give the root
// itself. ".." has no special meaning here, unlike in references.
json* FindByPath(json& root, const std::string& path) {
  json* cur = &root;
  size_t start = 0;
  while (cur && start < path.size()) {
    size_t slash = path.find('/', start);
    std::string seg = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!seg.empty() && seg != ".") cur = FindChild(*cur, seg);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return cur;
}

// "Type" or "Type#n" (n-th component of that type, 0-based).
json* FindComponent(json& node, const std::string& key) {
  // The index counts down only on components whose type matches. For "Collider#1" the first
  // Collider takes it from 1 to 0 and the second is returned; without "#n" the first match is.
  std::string type = key;
  int index = 0;
  if (auto hash = key.find('#'); hash != std::string::npos) {
    type = key.substr(0, hash);
    index = std::atoi(key.c_str() + hash + 1);
  }
  auto it = node.find("components");
  if (it == node.end()) return nullptr;
  for (auto& c : *it)
    if (c.value("type", std::string()) == type && index-- == 0) return &c;
  return nullptr;
}

}  // namespace

Result<const json*> TemplateLoader::Load(const std::string& path) {
  // A hit returns the stored tree, so later changes to the file on disk are not seen. Failed loads
  // are not stored and are tried again next time.
  if (auto* t = engine_.assets().Find<TemplateAsset>(path)) return &t->root;
  auto text = engine_.assets().ReadText(path);
  if (!text) return Error{text.error()};
  // With exceptions turned off, a syntax error comes back as a discarded value, tested below. The
  // last argument lets the files contain comments.
  json j = json::parse(text.value(), nullptr, false, true);
  if (j.is_discarded() || !j.is_object()) return Error{path + ": not a valid JSON object"};
  auto expanded = Expand(j, path, 0);
  if (!expanded) return Error{expanded.error()};
  auto asset = std::make_unique<TemplateAsset>();
  asset->root = std::move(expanded.value());
  asset->root["$scope"] = true;
  return &engine_.assets().Add(path, std::move(asset))->root;
}

Result<json> TemplateLoader::Expand(const json& node, const std::string& file, int depth) {
  if (depth > kMaxDepth) return Error{file + ": templates nested too deep (a template includes itself?)"};
  if (!node.is_object()) return Error{file + ": a node must be a JSON object"};
  json out;
  if (auto t = node.find("template"); t != node.end()) {
    if (!t->is_string()) return Error{file + ": \"template\" must be a path"};
    auto text = engine_.assets().ReadText(t->get<std::string>());
    if (!text) return Error{file + ": " + text.error()};
    json base = json::parse(text.value(), nullptr, false, true);
    if (base.is_discarded() || !base.is_object()) return Error{t->get<std::string>() + ": not a valid JSON object"};
    auto expanded = Expand(base, t->get<std::string>(), depth + 1);
    if (!expanded) return expanded;
    out = std::move(expanded.value());
    // Marks where references start: Build resolves the paths of components under this node from
    // here, not from the outer template's root.
    out["$scope"] = true;
    for (const char* k : kNodeKeys)
      if (node.contains(k)) out[k] = node[k];
    // Overrides run before this node's own components and children are appended, so they reach
    // only what the nested template brought. Paths are applied in sorted key order, so renaming
    // "Front" also changes what a later "Front/Mesh" finds.
    if (auto ov = node.find("overrides"); ov != node.end()) {
      if (!ov->is_object()) return Error{file + ": \"overrides\" must map paths to changes"};
      for (auto& [path, patch] : ov->items()) {
        json* target = FindByPath(out, path);
        if (!target) return Error{file + ": override of a missing node '" + path + "'"};
        if (!patch.is_object()) return Error{file + ": override of '" + path + "' must be an object"};
        for (auto& [k, v] : patch.items()) {
          if (k == "components") {
            if (!v.is_object()) return Error{file + ": override components of '" + path + "' must be an object"};
            for (auto& [ck, cv] : v.items()) {
              json* comp = FindComponent(*target, ck);
              if (!comp) return Error{file + ": override of a missing component '" + ck + "' on '" + path + "'"};
              // Merges field by field: a field that is not named keeps its value from the nested
              // template, while a named one is replaced whole, arrays included.
              for (auto& [fk, fv] : cv.items()) (*comp)[fk] = fv;
              // Messages about this component name the file that changed it last.
              (*comp)["$file"] = file;
            }
          } else if (k == "addComponents") {
            for (auto& c : v) {
              (*target)["components"].push_back(c);
              if (c.is_object()) (*target)["components"].back()["$file"] = file;
            }
          } else if (k == "addChildren") {
            for (auto& c : v) {
              // Added children may be templates themselves, so they are expanded here before
              // joining the tree.
              auto e = Expand(c, file, depth + 1);
              if (!e) return e;
              (*target)["children"].push_back(std::move(e.value()));
            }
          } else if (k == "removeChildren") {
            auto& ch = (*target)["children"];
            for (auto& name : v) {
              // Only the first child of that name goes, and a name without a match is no error.
              // Since "addChildren" sorts before "removeChildren", adding a new "Old" at the end
              // and removing "Old" in one patch drops the inherited child.
              for (size_t i = 0; i < ch.size(); ++i)
                if (ch[i].value("name", std::string()) == name) {
                  ch.erase(i);
                  break;
                }
            }
          } else if (std::find(std::begin(kNodeKeys), std::end(kNodeKeys), k) != std::end(kNodeKeys)) {
            (*target)[k] = v;
          } else {
            return Error{file + ": unknown override '" + k + "' on '" + path + "'"};
          }
        }
      }
    }
    if (auto c = node.find("components"); c != node.end())
      for (auto& comp : *c) {
        out["components"].push_back(comp);
        if (comp.is_object()) out["components"].back()["$file"] = file;
      }
    if (auto c = node.find("children"); c != node.end())
      for (auto& ch : *c) {
        auto e = Expand(ch, file, depth + 1);
        if (!e) return e;
        out["children"].push_back(std::move(e.value()));
      }
    // Unknown members must be caught here, because out holds only what was copied by name and
    // Build would not see them. Plain nodes are copied whole, so Build rejects theirs.
    for (auto& [k, v] : node.items()) {
      bool known = k == "template" || k == "overrides" || k == "components" || k == "children" ||
                   std::find(std::begin(kNodeKeys), std::end(kNodeKeys), k) != std::end(kNodeKeys);
      if (!known) return Error{Where(file, node.value("name", std::string("?"))) + ": unknown member '" + k + "'"};
    }
    return out;
  }
  out = node;
  // Remembered per node so that Build's messages name the file the node came from, even deep
  // inside another template.
  out["$file"] = file;
  if (auto c = node.find("children"); c != node.end()) {
    if (!c->is_array()) return Error{Where(file, node.value("name", std::string("?"))) + ": \"children\" must be an array"};
    json kids = json::array();
    for (auto& ch : *c) {
      auto e = Expand(ch, file, depth + 1);
      if (!e) return e;
      kids.push_back(std::move(e.value()));
    }
    out["children"] = std::move(kids);
  }
  return out;
}

namespace {

// One instance serves a whole load. Build gathers references from every tree into refs, and
// ResolveRefs must run after the last Build, with sceneRoots filled in.
struct Builder {
  Engine& engine;
  std::vector<PendingRef> refs;
  std::vector<Node*> sceneRoots;
  std::string error;

  static bool ReadVec3(const json& j, Vec3& out) {
    float f;
    // A lone number is accepted as well and goes through Vec3(f). On failure out may be partly
    // written, so callers must drop it.
    if (FieldReader::FiniteNumber(j, f)) {
      out = Vec3(f);
      return true;
    }
    if (!j.is_array() || j.size() != 3) return false;
    for (int i = 0; i < 3; ++i) {
      if (!FieldReader::FiniteNumber(j[i], out[i])) return false;
    }
    return true;
  }

  bool Build(const json& j, Node* parent, Scene* scene, Node* scope, const std::string& file, Node*& made) {
    std::string name = j.value("name", std::string("Node"));
    std::string f = j.value("$file", file);
    Node* n;
    if (parent) {
      n = engine.CreateNode(name, parent);
    } else {
      auto mine = std::make_unique<Node>(engine, name);
      n = mine.get();
      scene->AddRoot(std::move(mine));
    }
    // Set before anything can fail below, so that the caller can destroy a half-built tree.
    made = n;
    // The topmost node is its own scope because callers pass null. Below it the scope is inherited
    // until a nested template's root replaces it.
    if (j.value("$scope", false) || !scope) scope = n;
    std::string where = Where(f, n->Path());
    for (auto& [k, v] : j.items()) {
      if (k == "name" || k == "children" || k == "components" || k == "$scope" || k == "$file") continue;
      if (k == "position" || k == "scale") {
        Vec3 p;
        if (!ReadVec3(v, p)) return Fail(where + ": " + k + " must be three finite numbers");
        if (k == "position") n->SetLocalPosition(p); else n->SetLocalScale(p);
      } else if (k == "rotation") {
        Quat q;
        // FieldReader reads named members, so the bare value is wrapped in an object with the
        // single member "q".
        json wrap = {{"q", v}};
        FieldReader rr(wrap, true);
        rr("q", q);
        if (rr.failed()) return Fail(where + ": rotation must be Euler angles [x, y, z] or a quaternion [x, y, z, w]");
        n->SetLocalRotation(q);
      } else if (k == "active") {
        if (!v.is_boolean()) return Fail(where + ": active must be true or false");
        n->SetActive(v.get<bool>());
      } else if (k == "layer") {
        // The range is tested as long long before narrowing; as an int, 4294967296 could turn into
        // 0 and pass.
        if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 31) return Fail(where + ": layer must be 0..31");
        n->layer = v.get<int>();
      } else {
        return Fail(where + ": unknown member '" + k + "'");
      }
    }
    if (auto comps = j.find("components"); comps != j.end()) {
      if (!comps->is_array()) return Fail(where + ": components must be an array");
      for (auto& cj : *comps) {
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
          return Fail(where + ": a component needs a \"type\"");
        // Hides the outer where on purpose of the message: an override may have given this
        // component a different "$file" from its node's.
        const std::string where = Where(cj.value("$file", f), n->Path());
        std::string type = cj["type"].get<std::string>();
        const TypeEntry* entry = TypeRegistry::Find(type);
        if (!entry) return Fail(where + ": unknown component type '" + type + "'");
        Component* c = n->AttachComponent(entry->make());
        if (auto en = cj.find("enabled"); en != cj.end()) {
          if (!en->is_boolean()) return Fail(where + ": " + type + ".enabled must be true or false");
          c->SetEnabled(en->get<bool>());
        }
        FieldReader r(cj, true, &engine, scope, &refs);
        r.SetRefPrefix(where + ": " + type + " ");
        if (entry->read) entry->read(c, r);
        // These three are handled outside the type's own read, so they are named here to keep them
        // from counting as unknown fields. The call has to follow read, which consumes the type's
        // fields.
        r.CheckUnknown({"type", "enabled", "$file"});
        if (entry->check) entry->check(c, r);
        if (r.failed()) return Fail(where + ": " + type + " " + r.error());
      }
    }
    if (auto kids = j.find("children"); kids != j.end()) {
      for (auto& cj : *kids) {
        Node* child = nullptr;
        if (!Build(cj, n, scene, scope, f, child)) return false;
      }
    }
    return true;
  }

  bool Fail(std::string msg) {
    error = std::move(msg);
    return false;
  }

  bool ResolveRefs() {
    for (auto& r : refs) {
      Node* target = nullptr;
      // For "/Bike/Front/Mesh", first is "Bike" and "Front/Mesh" is searched below that root. The
      // first root with the name decides: if the rest is not found there, later roots with the
      // same name are not tried.
      if (!r.path.empty() && r.path[0] == '/') {
        std::string rest = r.path.substr(1);
        size_t slash = rest.find('/');
        std::string first = rest.substr(0, slash);
        for (Node* root : sceneRoots)
          if (root->name == first) {
            target = slash == std::string::npos ? root : root->Find(rest.substr(slash + 1));
            break;
          }
      } else {
        target = r.scope->Find(r.path);
      }
      if (!target) return Fail(r.where + ": missing reference '" + r.path + "'");
      if (!r.assign(target)) return Fail(r.where + ": node '" + r.path + "' lacks the referenced component");
    }
    return true;
  }
};

}  // namespace

Result<Node*> TemplateLoader::Instantiate(const std::string& path, Node* parent) {
  auto loaded = Load(path);
  if (!loaded) return Error{loaded.error()};
  Builder b{engine_};
  engine_.BeginBatch();
  Node* root = nullptr;
  Scene* scene = parent ? parent->scene() : engine_.scenes().ActiveOrDefault();
  bool ok = b.Build(*loaded.value(), parent, scene, nullptr, path, root);
  if (ok) {
    // All roots of the scene count here, so a "/" path can reach nodes that were there before this
    // template.
    b.sceneRoots = scene->RootNodes();
    ok = b.ResolveRefs();
  }
  if (!ok) {
    // The batch must be closed on this path too, and it is closed before the partial tree is
    // destroyed.
    engine_.EndBatch(nullptr);
    if (root) engine_.DestroyImmediate(root);
    return Error{b.error};
  }
  engine_.EndBatch(root);
  return root;
}

Result<std::vector<Node*>> TemplateLoader::InstantiateRoots(const json& roots, const std::string& file, Scene* scene) {
  if (!roots.is_array()) return Error{file + ": \"roots\" must be an array"};
  std::vector<json> expanded;
  // Every root is expanded before the first node is created, so an error in any template file
  // leaves the scene untouched.
  for (auto& r : roots) {
    auto e = Expand(r, file, 0);
    if (!e) return Error{e.error()};
    expanded.push_back(std::move(e.value()));
    expanded.back()["$scope"] = true;
  }
  Builder b{engine_};
  engine_.BeginBatch();
  std::vector<Node*> made;
  bool ok = true;
  for (auto& e : expanded) {
    Node* n = nullptr;
    ok = b.Build(e, nullptr, scene, nullptr, file, n);
    // Kept even when Build failed, so the cleanup below also destroys the unfinished root.
    if (n) made.push_back(n);
    if (!ok) break;
  }
  if (ok) {
    // Set only after all roots are built, so a "/" path may name a root that comes later in the
    // file.
    b.sceneRoots = made;
    ok = b.ResolveRefs();
  }
  if (!ok) {
    engine_.EndBatch(nullptr);
    for (Node* n : made) engine_.DestroyImmediate(n);
    return Error{b.error};
  }
  // Activate every root only after all exist, so OnCreate can find its siblings.
  engine_.EndBatch(nullptr);
  for (Node* n : made) engine_.OnActiveChanged(n);
  return made;
}

}  // namespace zel
