#pragma once
// Recorded characters on a BoardWorld: a character object with its coloured body, a turning part
// one unit up, and its route; masks drawn as sets of cells.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/movers/recorded_player.hpp"
#include "game/movers/recorded_player_coloring.hpp"
#include "tests/game/board/board_fixture.hpp"

namespace mover_test {

/// A `w` by `h` map of empty tiles, as rows.
inline std::vector<std::string> Blank(int w, int h) {
  return std::vector<std::string>(h, std::string(w, '.'));
}

using Cell = std::pair<int, int>;
using ColorID = hopfill::MapGeneration::ColorID;

/// A board-sized mask marking `cells` with `mark`; every other pixel transparent.
inline std::shared_ptr<engine::Texture> Mask(int w, int h, const std::vector<Cell>& cells,
                                             engine::Color mark) {
  auto t = std::make_shared<engine::Texture>(w, h);
  for (auto [x, y] : cells) t->SetPixel(x, y, mark);
  return t;
}

inline std::vector<engine::Vec2> Steps(const std::vector<Cell>& cells) {
  std::vector<engine::Vec2> out;
  for (auto [x, y] : cells) out.emplace_back(static_cast<float>(x), static_cast<float>(y));
  return out;
}

/// A character of `color` walking `stages`, with an empty mask per stage unless given. It starts
/// in the next frame (after the board's build when both start together).
inline hopfill::RecordedPlayer& AddCharacter(engine::Engine& e, ColorID color,
                                             const std::vector<std::vector<Cell>>& stages,
                                             std::vector<std::shared_ptr<engine::Texture>> masks = {},
                                             const char* name = "Character") {
  engine::SceneObject& o = e.CreateObject(name);
  engine::SceneObject& body = e.CreateObject("Body", &o.Transform());
  body.Transform().SetLocalPosition(engine::Vec3(0, 1, 0));
  auto& bodyRend = body.AddComponent<engine::Renderer>();
  bodyRend.SetMesh("capsule");
  auto& coloring = o.AddComponent<hopfill::RecordedPlayerColoring>();
  coloring.playerRenderers = {bodyRend};
  auto& p = o.AddComponent<hopfill::RecordedPlayer>();
  p.color = color;
  p.speed = 60;  // one unit per frame at 60 frames a second
  p.playerRotationTransform = body.Transform();
  for (const auto& s : stages) p.recordedStages.push_back({Steps(s)});
  while (masks.size() < stages.size()) masks.push_back(std::make_shared<engine::Texture>(1, 1));
  p.recordedClosedAreas = std::move(masks);
  return p;
}

}  // namespace mover_test
