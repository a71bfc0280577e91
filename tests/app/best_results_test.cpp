// A level's best result as a player keeps it: won in one run, there in the next, and a damaged
// results save deleted with the store's warning, the next run starting with no results.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/io/paths.hpp"
#include "game/progress/star_rule.hpp"
#include "game/save/saveable.hpp"
#include "tests/app/scenario.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class BestResultRuns : public scenario::Scenario {
 protected:
  static std::string Shipped() { return testing_world::SourceDir() + "/data"; }

  /// The results the run's dump shows, read from its save file.
  json ResultsAfter(std::vector<std::string> args, std::string* err = nullptr) {
    args.insert(args.end(), {"--headless", "--data", Shipped(), "--dump", tmp + "/dump.json"});
    const auto run = Run(std::move(args));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    if (err) *err = run.err;
    const json dump = json::parse(scenario::ReadAll(tmp + "/dump.json"));
    shown = "";
    for (const json& o : dump["objects"]) {
      for (const json& c : o["components"]) {
        if (c["type"] == "WonResult") shown = c["fields"]["text"];
      }
    }
    for (const json& asset : dump["assets"]) {
      if (asset["type"] == "LevelResults") return asset["fields"]["levels"];
    }
    ADD_FAILURE() << "no LevelResults in the dump";
    return json();
  }

  std::string shown;  // the won panel's lines of par, stars and best in the last run

  /// Level 1's par as its scene gives it (0 when it gives none).
  static int Par() {
    const json scene = json::parse(scenario::ReadAll(Shipped() + "/scenes/game01.json"));
    for (const json& o : scene["objects"]) {
      for (const json& c : o.value("components", json::array())) {
        if (c["type"] == "LevelGoal") return c["fields"].value("par", 0);
      }
    }
    return 0;
  }
};

TEST_F(BestResultRuns, AWinIsKeptForTheNextRunAndADamagedSaveIsDeletedWithAWarning) {
  const std::string solution = Shipped() + "/levels/level01/solution.json";
  const int moves = 2;  // the shipped solution's slides
  const json won = ResultsAfter({"--scene-index", "2", "--input", solution});
  const json expected = json::array(
      {{{"level", 1}, {"moves", moves}, {"stars", hopfill::StarsForMoves(moves, Par())}}});
  EXPECT_EQ(won, expected);
  ASSERT_GT(Par(), 0) << "the shipped levels know their par";
  const std::string line =
      "Par: " + std::to_string(Par()) + "   " + hopfill::StarsText(hopfill::StarsForMoves(moves, Par()));
  EXPECT_EQ(shown, line);
  EXPECT_EQ(ResultsAfter({"--scene-index", "2", "--input", solution}), expected) << "read back by a new run";
  EXPECT_EQ(shown, line + "\nBest: 2") << "the same slides again beat nothing";

  engine::Paths::SetDataDir(Shipped());  // the shipped pass phrase names the file
  const std::string file = tmp + "/save/" + hopfill::Saveable::FileNameFor("LevelResults");
  hopfill::Saveable::ResetPassword();
  engine::Paths::ResetOverrides();
  ASSERT_TRUE(fs::exists(file));
  fs::resize_file(file, fs::file_size(file) - 16);

  std::string err;
  EXPECT_EQ(ResultsAfter({"--scene-index", "2", "--frames", "3"}, &err), json::array());
  EXPECT_NE(err.find("An error occured while decrypting the saved file for: LevelResults. File is deleted."),
            std::string::npos)
      << err;
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
