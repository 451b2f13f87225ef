#pragma once
/// Templates: node trees as JSON files under the asset folders, instantiated whole.
///
///   { "name": "Bike", "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
///     "active": true, "layer": 0,
///     "components": [ { "type": "RigidBody", "mass": 160 }, ... ],
///     "children": [ { "name": "FrontWheel", ... } ] }
///
/// A node may instead be another template: { "template": "bikes/base.json", "name": "...",
///   "overrides": { "FrontWheel/Mesh": { "position": [...], "active": false,
///        "components": { "Renderer": { "material": "..." }, "Collider#1": { ... } },
///        "addComponents": [ ... ], "addChildren": [ ... ], "removeChildren": ["Old"] } },
///   "components": [ added ], "children": [ added ] }
/// The nested template's root takes the node's own name, transform, active flag and layer.
///
/// References (node or component fields) are paths relative to the root of the template
/// instance that holds the component: "" or "." is that root, "Front/Mesh" a descendant,
/// ".." its parent; a leading "/" starts at the roots of the scene being loaded. A component
/// reference takes the first component of the field's type on that node.
/// Loading is strict: an unknown type or field, a wrong type or a missing reference fails the
/// load with one message naming the file, the node and the field.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/AssetStore.h"
#include "platform/core/Result.h"

namespace zel {

class Engine;
class Node;
class Scene;

/// A template file with its nested templates expanded and overrides applied.
class TemplateAsset : public Asset {
 public:
  nlohmann::json root;
};

class TemplateLoader {
 public:
  explicit TemplateLoader(Engine& engine) : engine_(engine) {}
  Result<Node*> Instantiate(const std::string& path, Node* parent);
  /// Instantiates already parsed node objects as roots of `scene` (scene files use this).
  Result<std::vector<Node*>> InstantiateRoots(const nlohmann::json& roots, const std::string& file, Scene* scene);
  /// The expanded JSON of a template file (cached per engine).
  Result<const nlohmann::json*> Load(const std::string& path);

 private:
  Result<nlohmann::json> Expand(const nlohmann::json& node, const std::string& file, int depth);
  Engine& engine_;
};

}  // namespace zel
