/*
 * Judges one built game scene and gathers a printable line for each problem found. The board rule
 * runs first: it turns the map image into a grid of tile kinds plus a start cell, and the rules
 * for characters, previews, export, analyser and goals then read that grid. Values come from the
 * live components, while the scene's JSON serves only to work out where a line should point. Each
 * rule hands its message to a reporting step that finds the component's declaration in the file
 * and falls back to a shallower place, or to none, when the file lacks it.
 */
#include "game/tools/level_check_rules.hpp"

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "engine/data/json_reader.hpp"
#include "engine/io/texture.hpp"
#include "game/board/map_generation.hpp"
#include "game/board/palette.hpp"
#include "game/board/tile_manager.hpp"
#include "game/flow/level_goal.hpp"
#include "game/movers/recorded_player.hpp"
#include "game/tools/fake_fill.hpp"
#include "game/tools/scanline_fill.hpp"

namespace hopfill {

namespace {

// The kind of the start tile; the board scan takes its first cell of this kind as the start of the
// slides.
constexpr std::int32_t kRed = static_cast<std::int32_t>(MapGeneration::ColorID::red);

// Cuts at every slash, so "Board/Goal" gives two tokens. The result is never empty: an empty path
// gives one empty token, and ComponentPointer relies on at least one pass of its loop.
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    out.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return out;
}

// The finite test matters for infinity, which equals its own truncation and would otherwise pass
// as whole.
bool Whole(float v) { return std::isfinite(v) && std::trunc(v) == v; }

// Prints the raw floats, so a step such as (2.5, 3) shows the fraction that made it wrong.
std::string Cell(const engine::Vec2& v) { return fmt::format("({}, {})", v.x, v.y); }

}  // namespace

// The text serves to find line and column, the document to walk the declarations, so both must
// come from the same file. With an empty text and a default document the problems are still
// reported, just without a place.
SceneRules::SceneRules(engine::Engine& engine, engine::DataLoader& loader, std::string file,
                       std::string text, engine::Json doc)
    : engine_(engine),
      loader_(loader),
      file_(std::move(file)),
      text_(std::move(text)),
      doc_(std::move(doc)) {}

// The engine must already hold the built scene, since the rules look up live objects. CheckBoard
// has to come before the other rules because it fills the board they compare against.
void SceneRules::Run() {
  const auto builders = engine_.FindObjectsOfType<MapGeneration>();
  const auto registries = engine_.FindObjectsOfType<TileManager>();
  // Without a builder there is no size, map or palette to measure anything by, so no other rule
  // runs.
  if (builders.empty()) {
    ReportScene("the scene has no MapGeneration: a game scene needs a board");
    return;
  }
  // The second builder is the one pointed at, but the checks go on with the last one, which is the
  // one the game would use.
  if (builders.size() > 1) {
    Report(*builders[1], "", "",
           fmt::format("a second MapGeneration: the scene has {}, and only the last one made is "
                       "the board",
                       builders.size()));
  }
  // A missing registry does not stop the run: it is passed on as null, and the rules that need its
  // palette or its image are skipped.
  if (registries.empty()) {
    ReportScene("the scene has no TileManager: the characters cannot reach the board");
  } else if (registries.size() > 1) {
    Report(*registries[1], "", "", "a second TileManager: only the last one made is the registry");
  }
  const MapGeneration& builder = *builders.back();
  const TileManager* registry = registries.empty() ? nullptr : registries.back();
  Board board;
  CheckBoard(builder, registry, board);
  for (const RecordedPlayer* p : engine_.FindObjectsOfType<RecordedPlayer>()) {
    CheckCharacter(*p, builder, registry, board);
  }
  const auto previews = engine_.FindObjectsOfType<FakeFill>();
  for (const FakeFill* f : previews) CheckPreview(*f, builder, board);
  // The export is the fill preview's: only a scene with one can write the board out.
  if (registry && !previews.empty()) CheckExport(*registry, board);
  for (const ScanlineFill* s : engine_.FindObjectsOfType<ScanlineFill>()) CheckAnalyser(*s, board);
  for (const LevelGoal* g : engine_.FindObjectsOfType<LevelGoal>()) CheckGoal(*g, board);
}

// Fills the board as it checks it. Cells start as holes and get a kind only from a matching map
// pixel, so after an early return every cell is still a hole and there is no start.
void SceneRules::CheckBoard(const MapGeneration& b, const TileManager* registry, Board& board) {
  // A negative size is clamped to 0 before the multiplication below; cast to size_t it would ask
  // for an enormous grid. The messages still quote the builder's own numbers.
  board.width = std::max(b.width, 0);
  board.height = std::max(b.height, 0);
  board.kinds.assign(static_cast<std::size_t>(board.width) * static_cast<std::size_t>(board.height),
                     std::nullopt);
  if (b.width <= 0 || b.height <= 0) {
    Report(b, b.width <= 0 ? "width" : "height", "",
           fmt::format("the board is {} x {}: width and height must be at least 1", b.width, b.height));
  }
  // Returning here also avoids a second complaint about a missing start tile, which would only
  // follow from the missing map.
  const engine::Texture* map = b.mapTexture.get();
  if (!map) {
    Report(b, "mapTexture", "", "no map image: every cell of the board would be a hole");
    return;
  }
  const std::string mapName = ImageName(map);
  // A wrong size is reported but does not end the check: the loop below reads the part that map
  // and board share, and board cells beyond the map remain holes.
  if (map->Width() != b.width || map->Height() != b.height) {
    Report(b, map->Width() != b.width ? "width" : "height", "",
           fmt::format("the map {} is {} x {} but the board (width x height) is {} x {}", mapName,
                       map->Width(), map->Height(), b.width, b.height));
  }
  int unmatched = 0;
  int firstX = -1, firstY = -1;
  std::set<std::int32_t> kinds;
  // Indexed directly by kind, so this relies on KindOfMapColor giving only kinds 0 to 5; a new
  // tile kind needs a larger array.
  std::pair<int, int> firstOfKind[6];
  for (int x = 0; x < std::min(board.width, map->Width()); ++x) {
    for (int y = 0; y < std::min(board.height, map->Height()); ++y) {
      const auto kind = KindOfMapColor(map->GetPixel(x, y));
      // Cells are stored column by column: on a board 4 wide and 3 high, cell (2, 1) is at 2 * 3 +
      // 1 = 7.
      board.kinds[static_cast<std::size_t>(x) * static_cast<std::size_t>(board.height) +
                  static_cast<std::size_t>(y)] = kind;
      if (!kind) {
        // Unmatched pixels are counted into a single line with the first position, so a map in the
        // wrong colours does not give one line per pixel.
        if (unmatched++ == 0) {
          firstX = x;
          firstY = y;
        }
        continue;
      }
      // The insertion succeeds only the first time a kind turns up, which is when its position is
      // kept for the palette message.
      if (kinds.insert(*kind).second) firstOfKind[*kind] = {x, y};
      // The scan goes up each column in turn, so with red tiles at (1, 5) and (2, 0) the start is
      // (1, 5), and later red tiles are passed over.
      if (*kind == kRed && !board.start) board.start = std::pair(x, y);
    }
  }
  if (unmatched > 0) {
    Report(b, "mapTexture", "",
           fmt::format("{} pixel{} of the map {} match{} no tile colour ({}); the first is at "
                       "({}, {})",
                       unmatched, unmatched == 1 ? "" : "s", mapName, unmatched == 1 ? "es" : "",
                       unmatched == 1 ? "it would be a hole" : "they would be holes", firstX,
                       firstY));
  }
  // An empty board has already been reported for its size, so the start tile is not mentioned
  // again.
  if (!board.start && board.width > 0 && board.height > 0) {
    Report(b, "mapTexture", "",
           fmt::format("the map {} has no red (FF 00 00) start tile: no sliding player is placed",
                       mapName));
  }
  // Kinds index the palette, so a palette of 4 colours covers kinds 0 to 3 and a map with kind 4
  // is reported once, at its first cell.
  for (std::int32_t k : kinds) {
    if (static_cast<std::size_t>(k) >= b.colors.size()) {
      Report(b, "colors", "",
             fmt::format("the board's palette has {} colour{}, too few for kind {} on the map at "
                         "({}, {})",
                         b.colors.size(), b.colors.size() == 1 ? "" : "s", KindText(k),
                         firstOfKind[k].first, firstOfKind[k].second));
    }
  }
  if (registry && registry->mapSprite &&
      (registry->mapSprite->Width() != b.width || registry->mapSprite->Height() != b.height)) {
    Report(*registry, "mapSprite", "",
           fmt::format("mapSprite {} is {} x {} but the board is {} x {}: the PNG export takes "
                       "its size",
                       ImageName(registry->mapSprite.get()), registry->mapSprite->Width(),
                       registry->mapSprite->Height(), b.width, b.height));
  }
}

// Checks the character's colours against two palettes, the builder's for painting and the
// registry's for claiming, and then its death settings and route. One problem does not hide the
// next, except that a recording character's route is not looked at.
void SceneRules::CheckCharacter(const RecordedPlayer& p, const MapGeneration& builder,
                                const TileManager* registry, const Board& board) {
  const std::string who = p.Object().Transform().Path();
  const auto colour = static_cast<std::int32_t>(p.color);
  if (static_cast<std::size_t>(colour) >= builder.colors.size()) {
    Report(p, "color", "",
           fmt::format("{} paints in kind {}, which the board's palette ({} colours) lacks", who,
                       KindText(colour), builder.colors.size()));
  }
  if (registry && static_cast<std::size_t>(colour) >= registry->colors.size()) {
    Report(p, "color", "",
           fmt::format("{} claims with kind {}, but the TileManager's palette has {} colours: its "
                       "masks would mark nothing",
                       who, KindText(colour), registry->colors.size()));
  }
  // The death colour and position matter only to a character that dies, so they may hold anything
  // otherwise.
  if (p.isDeadAfterReplay) {
    const auto death = static_cast<std::int32_t>(p.deathColor);
    if (static_cast<std::size_t>(death) >= builder.colors.size()) {
      Report(p, "deathColor", "",
             fmt::format("{} shows kind {} when it dies, which the board's palette ({} colours) "
                         "lacks",
                         who, KindText(death), builder.colors.size()));
    }
    // Any entry at all counts as having white here; only an empty palette is reported.
    if (builder.colors.empty()) {
      Report(p, "isDeadAfterReplay", "",
             fmt::format("{} dies, but the board's palette has no white for its death fill", who));
    }
    // The position is truncated toward zero before the test, so (3.7, 2.2) is judged as cell (3,
    // 2), while the message shows the value as written.
    const int dx = static_cast<int>(p.deathPosition.x), dy = static_cast<int>(p.deathPosition.y);
    if (!board.Contains(dx, dy)) {
      Report(p, "deathPosition", "",
             fmt::format("{}'s deathPosition {} is off the {} x {} board: its death fill would do "
                         "nothing",
                         who, Cell(p.deathPosition), board.width, board.height));
    }
  }
  // The route is left unchecked because a character that records does not replay it.
  if (p.isRecording) {
    Report(p, "isRecording", "",
           fmt::format("{} records instead of replaying: switch isRecording off once its route "
                       "is recorded",
                       who));
    return;
  }
  CheckRoute(p, board);
}

// Takes each stage's steps and mask first, then the starting step, then the dash entries, which
// refer back to the steps by stage and index.
void SceneRules::CheckRoute(const RecordedPlayer& p, const Board& board) {
  const std::string who = p.Object().Transform().Path();
  const auto& stages = p.recordedStages;
  if (stages.empty()) {
    // With no stages the starting step and every dash entry would fail too, so this one line
    // stands for them all.
    Report(p, "recordedStages", "", fmt::format("{} has no route: recordedStages is empty", who));
    return;
  }
  for (std::size_t s = 0; s < stages.size(); ++s) {
    const auto& steps = stages[s].recordedSteps;
    // The path below the field in the scene file; with the step index added, step 4 of stage 0
    // becomes "/0/recordedSteps/4".
    const std::string stagePtr = fmt::format("/{}/recordedSteps", s);
    if (steps.empty()) {
      Report(p, "recordedStages", stagePtr, fmt::format("stage {} of {} has no steps", s, who));
    }
    for (std::size_t k = 0; k < steps.size(); ++k) {
      const engine::Vec2& v = steps[k];
      const std::string at = fmt::format("{}/{}", stagePtr, k);
      // Wholeness is tested before the casts below, which would quietly turn 2.5 into 2. Each test
      // that fails skips the later ones, so a step gives at most one line.
      if (!Whole(v.x) || !Whole(v.y)) {
        Report(p, "recordedStages", at,
               fmt::format("step {} of stage {}, {}, is not a whole cell", k, s, Cell(v)));
        continue;
      }
      const int x = static_cast<int>(v.x), y = static_cast<int>(v.y);
      if (!board.Contains(x, y)) {
        Report(p, "recordedStages", at,
               fmt::format("step {} of stage {}, {}, is off the {} x {} board", k, s, Cell(v),
                           board.width, board.height));
        continue;
      }
      const auto kind = board.KindAt(x, y);
      // A hole is a cell with no kind, so it must be ruled out before the kind is read for the
      // wall test.
      if (!kind) {
        Report(p, "recordedStages", at,
               fmt::format("step {} of stage {}, {}, is on a hole of the map", k, s, Cell(v)));
      } else if (*kind == kWallKind) {
        Report(p, "recordedStages", at,
               fmt::format("step {} of stage {}, {}, is on a wall: {} would walk through it and "
                           "paint it",
                           k, s, Cell(v), who));
      }
    }
    // Masks pair with stages by index. A list that is too short and an entry that holds no image
    // both end up as null here.
    const auto& masks = p.recordedClosedAreas;
    const engine::Texture* mask = s < masks.size() ? masks[s].get() : nullptr;
    if (!mask) {
      // An entry that exists but is empty is pointed at itself; one past the end has no place, so
      // the line points at the list. With 2 masks for 3 stages, stage 2 is reported at
      // recordedClosedAreas.
      Report(p, "recordedClosedAreas", s < masks.size() ? fmt::format("/{}", s) : "",
             fmt::format("stage {} of {} has no mask: recordedClosedAreas needs one image per "
                         "stage ({} for {} stages)",
                         s, who, masks.size(), stages.size()));
    } else if (mask->Width() < board.width || mask->Height() < board.height) {
      Report(p, "recordedClosedAreas", fmt::format("/{}", s),
             fmt::format("the mask {} of stage {} is {} x {}, smaller than the {} x {} board: the "
                         "cells it misses are never claimed",
                         ImageName(mask), s, mask->Width(), mask->Height(), board.width,
                         board.height));
    }
  }
  // The replay starts on the step that currentStage and currentStep name.
  const bool stageOk =
      p.currentStage >= 0 && static_cast<std::size_t>(p.currentStage) < stages.size();
  // The stage test must come first: it guards the lookup of that stage's steps in the same
  // expression.
  const bool stepOk =
      stageOk && p.currentStep >= 0 &&
      static_cast<std::size_t>(p.currentStep) <
          stages[static_cast<std::size_t>(p.currentStage)].recordedSteps.size();
  if (!stepOk) {
    // The field named is the one at fault: the step when the stage exists, otherwise the stage.
    Report(p, stageOk ? "currentStep" : "currentStage", "",
           fmt::format("{} starts at step {} of stage {}, which the route does not have", who,
                       p.currentStep, p.currentStage));
  }
  // Dash entries are consumed from the front, so each must name a step and come after the one
  // before it.
  std::optional<std::pair<int, int>> previous;
  for (std::size_t i = 0; i < p.dashSteps.size(); ++i) {
    const engine::Vec2& d = p.dashSteps[i];
    const std::string at = fmt::format("/{}", i);
    const int s = static_cast<int>(d.x), k = static_cast<int>(d.y);
    // The range tests on the stage come before its steps are looked up, and the negative tests
    // before the casts to size_t, where -1 would become a huge number.
    const bool names = Whole(d.x) && Whole(d.y) && s >= 0 &&
                       static_cast<std::size_t>(s) < stages.size() && k >= 0 &&
                       static_cast<std::size_t>(k) < stages[static_cast<std::size_t>(s)].recordedSteps.size();
    if (!names) {
      Report(p, "dashSteps", at,
             fmt::format("dash entry {}, [{}, {}], names no step of {}'s route (it is [stage, step])",
                         i, d.x, d.y, who));
      // An entry that names no step is not remembered, so the next one is compared with the last
      // entry that did.
      continue;
    }
    // Pairs compare by stage and then by step: [1, 2] may follow [0, 5], but [0, 7] may not follow
    // [1, 2]. A repeat of the same entry is also out of order.
    if (previous && std::pair(s, k) <= *previous) {
      Report(p, "dashSteps", at,
             fmt::format("dash entry {}, [{}, {}], is out of route order: it does not come after "
                         "[{}, {}], so no dash after it would happen",
                         i, s, k, previous->first, previous->second));
    }
    // An out-of-order entry becomes the new reference too: in [1, 4], [0, 2], [0, 3] only the
    // second entry is reported.
    previous = std::pair(s, k);
  }
}

// Colours and positions are paired by index. Spare positions are accepted, since a fill exists
// only where there is a colour.
void SceneRules::CheckPreview(const FakeFill& f, const MapGeneration& builder, const Board& board) {
  const auto& ids = f.FillIDs();
  if (f.FillPoses().size() < ids.size()) {
    Report(f, "fillPoses", "",
           fmt::format("{} has {} fill colours but {} positions: every fill needs one",
                       f.Object().Transform().Path(), ids.size(), f.FillPoses().size()));
  }
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // The sign is tested apart from the size, as these are plain integers from the scene and can
    // be negative.
    if (ids[i] < 0 || static_cast<std::size_t>(ids[i]) >= builder.colors.size()) {
      Report(f, "fillIDs", fmt::format("/{}", i),
             fmt::format("fill {} has colour {}, which the board's palette ({} colours) lacks", i,
                         ids[i], builder.colors.size()));
    }
    // Fills without a position were covered by the count above; this guard keeps the lookup within
    // the list.
    if (i < f.FillPoses().size()) {
      const engine::Vec2& v = f.FillPoses()[i];
      if (!board.Contains(static_cast<int>(v.x), static_cast<int>(v.y))) {
        Report(f, "fillPoses", fmt::format("/{}", i),
               fmt::format("fill {} starts at {}, off the {} x {} board", i, Cell(v), board.width,
                           board.height));
      }
    }
  }
}

// Uses the kinds read from the map, so a palette that is short but covers every kind present is
// accepted.
void SceneRules::CheckExport(const TileManager& registry, const Board& board) {
  // Each kind once, at the first cell that has it.
  std::map<std::int32_t, std::pair<int, int>> missing;
  for (int x = 0; x < board.width; ++x) {
    for (int y = 0; y < board.height; ++y) {
      const auto kind = board.KindAt(x, y);
      // emplace leaves an existing entry alone, which is what keeps the first cell of each kind;
      // the map also puts the lines in order of kind.
      if (kind && !PaletteEntry(registry.colors, *kind)) missing.emplace(*kind, std::pair(x, y));
    }
  }
  for (const auto& [kind, at] : missing) {
    Report(registry, "colors", "",
           fmt::format("the TileManager's palette has {} colour{}, too few for kind {} on the map "
                       "at ({}, {}): the PNG export cannot write it",
                       registry.colors.size(), registry.colors.size() == 1 ? "" : "s",
                       KindText(kind), at.first, at.second));
  }
}

// Looks at the analyser's whole image, even where it is larger than the board, and sums up each
// sort of problem in one line.
void SceneRules::CheckAnalyser(const ScanlineFill& s, const Board& board) {
  const engine::Texture* image = s.tileSetSprite.get();
  if (!image) {
    Report(s, "tileSetSprite", "", "the analyser has no image to analyse (tileSetSprite)");
    return;
  }
  const std::string name = ImageName(image);
  // Only a smaller image is a problem, and it is still scanned below for its colours.
  if (image->Width() < board.width || image->Height() < board.height) {
    Report(s, "tileSetSprite", "",
           fmt::format("the analyser's image {} is {} x {}, smaller than the {} x {} board: the "
                       "board would refuse its grid",
                       name, image->Width(), image->Height(), board.width, board.height));
  }
  // What the pass cannot check: an empty cell, and a tile of the first column or row that is
  // neither a wall nor the checked colour (its lower or left neighbour is off the grid).
  const auto checked = static_cast<std::int32_t>(s.colorIDToCheckEnum);
  int holes = 0, edges = 0;
  std::pair<int, int> firstHole, firstEdge;
  for (int x = 0; x < image->Width(); ++x) {
    for (int y = 0; y < image->Height(); ++y) {
      const auto kind = KindOfMapColor(image->GetPixel(x, y));
      if (!kind) {
        if (holes++ == 0) firstHole = {x, y};
      } else if ((x == 0 || y == 0) && *kind != kWallKind && *kind != checked) {
        if (edges++ == 0) firstEdge = {x, y};
      }
    }
  }
  if (holes > 0) {
    Report(s, "tileSetSprite", "",
           fmt::format("{} pixel{} of the analyser's image {} match{} no tile colour: the pass "
                       "cannot check {}; the first is at ({}, {})",
                       holes, holes == 1 ? "" : "s", name, holes == 1 ? "es" : "",
                       holes == 1 ? "it" : "them", firstHole.first, firstHole.second));
  }
  if (edges > 0) {
    Report(s, "tileSetSprite", "",
           fmt::format("{} tile{} of the first column or row of the analyser's image {} {} "
                       "neither a wall nor the checked colour {}: the pass cannot check {}; the "
                       "first is at ({}, {})",
                       edges, edges == 1 ? "" : "s", name, edges == 1 ? "is" : "are",
                       KindText(checked), edges == 1 ? "it" : "them", firstEdge.first,
                       firstEdge.second));
  }
}

// ---- where in the file ------------------------------------------------------------------------

std::string SceneRules::ComponentPointer(const engine::Component& c) const {
  // Follows the object's path down the declarations by name and returns a JSON pointer:
  // "Board/Goal" may become "/objects/2/children/0" plus the component's place. An empty result
  // means the object was not found in this file; a pointer to the object alone means its component
  // was not.
  if (!doc_.is_object() || !doc_.contains("objects")) return "";
  // A name in the declaration wins over the template's, so an object that only names a template is
  // still found under the name the template gives it.
  const auto nameOf = [this](const engine::Json& d) -> std::string {
    if (d.contains("name") && d["name"].is_string()) return d["name"].get<std::string>();
    if (d.contains("template") && d["template"].is_string()) {
      const auto* t = loader_.Checked(d["template"].get<std::string>());
      if (t && t->doc.contains("name") && t->doc["name"].is_string()) {
        return t->doc["name"].get<std::string>();
      }
    }
    return "";
  };
  const std::vector<std::string> tokens = SplitPath(c.Object().Transform().Path());
  const engine::Json* list = &doc_["objects"];
  const engine::Json* decl = nullptr;
  std::string pointer = "/objects";
  for (std::size_t depth = 0; depth < tokens.size(); ++depth) {
    if (!list || !list->is_array()) return "";
    decl = nullptr;
    for (std::size_t i = 0; i < list->size(); ++i) {
      if ((*list)[i].is_object() && nameOf((*list)[i]) == tokens[depth]) {
        decl = &(*list)[i];
        pointer += fmt::format("/{}", i);
        break;
      }
    }
    // No declaration by that name at this level, as for a child that only a template declares, so
    // there is no place to give.
    if (!decl) return "";
    // The last token names the object itself, so the pointer goes down into children only between
    // tokens.
    if (depth + 1 < tokens.size()) {
      list = decl->contains("children") ? &(*decl)["children"] : nullptr;
      pointer += "/children";
    }
  }
  // The k-th component of its type on the object is the k-th of that type in the file.
  const engine::TypeInfo* type = loader_.Registry().TypeOf(c);
  // decl is set here because the loop ran at least once and returns on a failed match. Without a
  // usable component list the object itself is the best place.
  if (!type || !decl->contains("components") || !(*decl)["components"].is_array()) return pointer;
  std::size_t k = 0;
  for (const auto& other : c.Object().Components()) {
    if (other == &c) break;
    if (loader_.Registry().TypeOf(*other) == type) ++k;
  }
  std::size_t seen = 0;
  const engine::Json& components = (*decl)["components"];
  for (std::size_t i = 0; i < components.size(); ++i) {
    // seen grows only when the type matches, because the count is the last test in the chain. For
    // k = 1 and types A, B, A, the first A moves seen to 1 and the third entry is returned.
    if (components[i].is_object() && components[i].value("type", "") == type->name && seen++ == k) {
      return pointer + fmt::format("/components/{}", i);
    }
  }
  // The file lists fewer components of this type than the object has, as when a template supplies
  // one, so the line points at the object.
  return pointer;
}

// sub is the path below the field, either empty or starting with a slash. An empty field points at
// the component as a whole.
void SceneRules::Report(const engine::Component& c, const std::string& field,
                        const std::string& sub, const std::string& message) {
  std::string pointer = ComponentPointer(c);
  if (!pointer.empty() && !field.empty()) {
    // The deepest value the file really has: a field the template sets is not in this file.
    const std::string full = pointer + "/fields/" + engine::EscapePointerToken(field) + sub;
    // Drops one segment at a time from the end until the text has the value: if
    // ".../recordedSteps/4" is absent, ".../recordedSteps" is tried next. It stops before reaching
    // the component's own pointer, which then stays as it is.
    for (std::string p = full; p.size() > pointer.size(); p = p.substr(0, p.rfind('/'))) {
      if (engine::LocateJson(text_, p)) {
        pointer = p;
        break;
      }
    }
  }
  // Without a place in the text the message still goes out, with only the file name in front, so
  // no problem is lost.
  if (pointer.empty() || !engine::LocateJson(text_, pointer)) {
    lines_.push_back(fmt::format("{}: {}", file_, message));
    return;
  }
  lines_.push_back(engine::FormatDataError(file_, text_, engine::DataError(pointer, message)));
}

// For problems that belong to no component, such as one the scene lacks, and so have nothing to
// point at.
void SceneRules::ReportScene(const std::string& message) {
  lines_.push_back(fmt::format("{}: {}", file_, message));
}

// Asks the loader which file the image came from, so messages name it as the data folder does; an
// image with no file gets a description instead of an empty name.
std::string SceneRules::ImageName(const engine::Texture* image) const {
  if (!image) return "(none)";
  const std::string name = loader_.WriteResolver().ImageFile(*image);
  return name.empty() ? "(an image made in code)" : name;
}

}  // namespace hopfill
