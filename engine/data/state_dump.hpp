#pragma once
// The state dump: one JSON document describing a running engine, for tests, QA replays, bug
// reports and level designers. Its keys (documented in data/README.md):
//   frame     frames run so far
//   time      seconds of scaled game time since the start
//   scene     {index, name, count}: the active scene's index in the list (-1 for a scene played
//             alone), its name, and the number of scenes in the list
//   settings  the stored settings, key -> value (as text)
//   log       every kept log line, oldest first: {level: "info" | "warning" | "error", text}
//   objects   every object of the active scene, then of the kept-alive scene, parents before
//             children: {path (unique: the second root or sibling of a name is "Name[1]"), active (its own flag), position, rotation (Euler degrees), scale
//             (world placement), components: [{type, fields}]} with every registered field
//   assets    every data asset: {file, type, fields}
// Components and assets of unregistered types appear with their C++ type name and no fields.
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/data/type_registry.hpp"

namespace engine {

/// The dump of `engine` now. `resolver` names image files (may be null: images then dump as
/// null); `settings` are the stored settings to list.
[[nodiscard]] Json StateDump(const Engine& engine, const TypeRegistry& registry,
                             DataResolver* resolver,
                             const std::map<std::string, std::string>& settings);

/// One object's entry of the dump, under its transform's path, or under `path` when given.
[[nodiscard]] Json DumpObject(const SceneObject& object, const TypeRegistry& registry,
                              WriteContext& ctx);
[[nodiscard]] Json DumpObject(const SceneObject& object, const TypeRegistry& registry,
                              WriteContext& ctx, const std::string& path);

/// Paths that tell objects apart: each object's name, the second of a name among its siblings
/// (the roots of the scenes counting as siblings) as "Name[1]", the third "Name[2]", ..., in
/// hierarchy order. Fills `paths` for `objects`, which must list parents before children.
void UniquePaths(const std::vector<const SceneObject*>& objects,
                 std::map<const SceneObject*, std::string>& paths);

}  // namespace engine
