#pragma once
// The level checker behind `hopfill --check [FILE]`: reads every game scene of the data folder's
// scene list (or one scene file) the way the game would, builds it without running a frame, and
// reports what would make the level misbehave. Each problem is one line,
//
//   scenes/game03.json:57:13 (/objects/2/components/0/fields/recordedStages/0/recordedSteps/4):
//     step 4 of stage 0, (9, 3), is on a wall
//
// ("file: what is wrong" when there is no place in the file to point at).
//
// Everything the game refuses when it starts on the data folder (the asset index and its assets,
// the scene list, every scene) is reported with the game's own line. Beyond that it looks at:
//   the scene list: every file it names is a file (said at its entry); at least one game scene;
//   the board: one MapGeneration and one TileManager; the map's size is the board's size (either
//     way); every map pixel is a tile colour; a red start tile exists; the builder's palette has a
//     colour for every kind on the board and for every character's colour (and white and its
//     death colour when it dies); the registry's palette has a mark colour for every character;
//   each recorded character: a route with steps, every step on the board and on floor (no hole,
//     no wall), a start that names a step, a mask for every stage at least as large as the board,
//     dash entries that name steps and come in route order, a death cell on the board, and
//     recording switched off;
//   the goal: on the board, on floor, and a cell where a slide from the start comes to rest;
//   the fill preview: a position for every fill, colours the palettes have, and (the export) a
//     registry colour for every kind on the map; the analyser: an image at least the board's
//     size, of tile colours only, whose first column and row are walls or the checked colour.
//
// Nothing is written: save files and settings go to a temporary folder while the scenes are built.
#include <string>
#include <vector>

namespace hopfill {

struct LevelProblem {
  std::string file;     // relative to the data folder
  std::string line;     // the whole line as printed
};

struct LevelCheckReport {
  std::vector<LevelProblem> problems;
  int scenesChecked = 0;  // game scenes read (whether or not they had problems)
  [[nodiscard]] bool Clean() const { return problems.empty(); }
};

/// Checks every game scene of `dataDir`'s scene list, or only `sceneFile` (a file name relative
/// to the data folder) when it is not empty.
[[nodiscard]] LevelCheckReport CheckLevels(const std::string& dataDir,
                                           const std::string& sceneFile = "");

}  // namespace hopfill
