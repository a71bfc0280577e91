// The best results save: what a win keeps, what opens the next level, the file it leaves, what a
// new run reads back, and what a damaged file does.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/io/paths.hpp"
#include "game/progress/level_results.hpp"
#include "game/progress/won_result.hpp"
#include "game/save/byte_stream.hpp"
#include "game/save/saveable.hpp"
#include "tests/common/test_world.hpp"

namespace {

namespace fs = std::filesystem;
using hopfill::LevelResult;
using hopfill::LevelResults;

const std::string kPass = "Test pass phrase for fixtures only: 44 chars";

/// Writes any payload into the results' save file through the store, as a writer of another
/// format (or a tampering user with the pass phrase) would.
class ForeignPayload : public hopfill::Saveable {
 public:
  explicit ForeignPayload(std::function<void(hopfill::BinaryWriter&)> write) {
    Initialize("LevelResults");
    Save(write);
  }
};

void Record(hopfill::BinaryWriter& w, std::int32_t level, std::int32_t moves, std::int32_t stars) {
  w.WriteInt32(level);
  w.WriteInt32(moves);
  w.WriteInt32(stars);
}

class ResultsSave : public ::testing::Test {
 protected:
  ResultsSave() : dir_(testing_world::MakeTempDir("hopfill-results")) {
    engine::Paths::SetPersistentDataDir(dir_);
    hopfill::Saveable::SetPassword(kPass);
  }
  ~ResultsSave() override {
    engine::Paths::ResetOverrides();
    hopfill::Saveable::ResetPassword();
    fs::remove_all(dir_);
  }

  /// The asset as a run enables it: named after its data file, reading its save.
  static std::unique_ptr<LevelResults> Enabled() {
    auto r = std::make_unique<LevelResults>();
    r->SetName("LevelResults");
    r->OnEnable();
    return r;
  }
  [[nodiscard]] std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    return names;
  }
  [[nodiscard]] std::string SaveFile() const {
    return hopfill::Saveable::FileNameFor("LevelResults");
  }
  [[nodiscard]] std::vector<std::string> Warnings() const {
    std::vector<std::string> out;
    for (const auto& l : world_.LogLines()) {
      if (l.level == engine::LogLevel::Warning) out.push_back(l.text);
    }
    return out;
  }

  testing_world::TestWorld world_;
  std::string dir_;
};

TEST_F(ResultsSave, KeepsTheFewestMovesAndTheMostStarsAndSaysWhenABestIsBeaten) {
  auto results = Enabled();
  const auto first = results->RecordWin(1, 6, 1);
  EXPECT_FALSE(first.previous);
  EXPECT_FALSE(first.BeatBest()) << "a first win beats nothing";
  const auto beaten = results->RecordWin(1, 4, 3);
  ASSERT_TRUE(beaten.previous);
  EXPECT_EQ(beaten.previous->moves, 6);
  EXPECT_TRUE(beaten.BeatBest());
  const auto slower = results->RecordWin(1, 9, 1);
  EXPECT_FALSE(slower.BeatBest());
  EXPECT_EQ(slower.best, (LevelResult{4, 3}));
  // A corrected par may rate a slower win higher: the stars stay the most ever earned.
  results->RecordWin(2, 8, 1);
  results->RecordWin(2, 9, 2);
  EXPECT_EQ(results->Best(2), (LevelResult{8, 2}));
  EXPECT_EQ(results->RecordWin(0, 3, 3).previous, std::nullopt);
  EXPECT_FALSE(results->IsWon(0)) << "a level below 1 is not recorded";

  EXPECT_EQ(WonResultText(4, 3, beaten), "Par: 4   \u2605\u2605\u2605\nNew best! It was 6");
  EXPECT_EQ(WonResultText(4, 1, slower), "Par: 4   \u2605\u2606\u2606\nBest: 4");
  EXPECT_EQ(WonResultText(4, 2, first), "Par: 4   \u2605\u2605\u2606") << "a first win beats nothing";
  EXPECT_EQ(WonResultText(0, 0, slower), "Best: 4") << "no par known: no par and no stars";
  EXPECT_EQ(WonResultText(0, 0, first), "");
}

TEST_F(ResultsSave, ALevelOpensOnceTheOneBeforeItIsWon) {
  auto results = Enabled();
  EXPECT_TRUE(results->IsOpen(1));
  EXPECT_FALSE(results->IsOpen(2));
  EXPECT_FALSE(results->IsOpen(0));
  EXPECT_FALSE(results->IsOpen(-1));
  results->RecordWin(1, 5, 0);  // a par not known still opens the next level
  EXPECT_TRUE(results->IsOpen(2));
  EXPECT_FALSE(results->IsOpen(3));
  results->RecordWin(3, 5, 2);  // won out of order (chosen earlier, or a cycled level)
  EXPECT_TRUE(results->IsOpen(4));
  EXPECT_FALSE(results->IsOpen(5));
}

TEST_F(ResultsSave, ANewRunReadsTheBestsBackFromOneEncryptedFile) {
  {
    auto results = Enabled();
    results->RecordWin(1, 3, 3);
    results->RecordWin(12, 40, 1);
    results->RecordWin(2147483647, 2, 2);
  }
  EXPECT_EQ(Files(), std::vector<std::string>{SaveFile()}) << "no temporary file is left";
  auto again = Enabled();
  EXPECT_EQ(again->All().size(), 3u);
  EXPECT_EQ(again->Best(1), (LevelResult{3, 3}));
  EXPECT_EQ(again->Best(12), (LevelResult{40, 1}));
  EXPECT_EQ(again->Best(2147483647), (LevelResult{2, 2}));
  EXPECT_TRUE(Warnings().empty());
  // An unchanged best writes nothing: the file stays as it was.
  const auto before = fs::last_write_time(dir_ + "/" + SaveFile());
  const auto size = fs::file_size(dir_ + "/" + SaveFile());
  again->RecordWin(1, 5, 1);
  EXPECT_EQ(fs::last_write_time(dir_ + "/" + SaveFile()), before);
  EXPECT_EQ(fs::file_size(dir_ + "/" + SaveFile()), size);
}

TEST_F(ResultsSave, ADamagedFileIsDeletedWithTheStoresWarningAndTheResultsStay) {
  using W = hopfill::BinaryWriter;
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> damage;
  };
  const auto payload = [](std::function<void(W&)> write) {
    return [write](const std::string&) { ForeignPayload{write}; };
  };
  const Case cases[] = {
      {"bytes that are no container",
       [](const std::string& path) {
         std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(96, 'x');
       }},
      {"a cut container",
       [](const std::string& path) { fs::resize_file(path, fs::file_size(path) - 16); }},
      {"a record cut short", payload([](W& w) {
         w.WriteInt32(2);
         Record(w, 1, 3, 3);
         w.WriteInt32(2);
       })},
      {"a negative count", payload([](W& w) { w.WriteInt32(-1); })},
      {"levels out of order", payload([](W& w) {
         w.WriteInt32(2);
         Record(w, 5, 3, 3);
         Record(w, 2, 3, 3);
       })},
      {"level 0", payload([](W& w) {
         w.WriteInt32(1);
         Record(w, 0, 3, 3);
       })},
      {"four stars", payload([](W& w) {
         w.WriteInt32(1);
         Record(w, 1, 3, 4);
       })},
      {"negative moves", payload([](W& w) {
         w.WriteInt32(1);
         Record(w, 1, -2, 1);
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const std::string path = dir_ + "/" + SaveFile();
    auto results = Enabled();
    results->RecordWin(1, 7, 2);  // what this run holds, and the file it saved
    c.damage(path);
    world_.Step();  // a frame between, so the warnings below are this case's
    const std::size_t before = Warnings().size();
    results->OnEnable();  // the asset read again (a live edit of its data file, or a new run)
    const auto warnings = Warnings();
    ASSERT_EQ(warnings.size(), before + 1);
    EXPECT_EQ(warnings.back().rfind("An error occured while decrypting the saved file for: "
                                    "LevelResults. File is deleted.\nError: ",
                                    0),
              0u)
        << warnings.back();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(results->Best(1), (LevelResult{7, 2})) << "the results in memory stay";
    EXPECT_TRUE(Enabled()->All().empty()) << "a new run starts with no results";
  }
}

}  // namespace
