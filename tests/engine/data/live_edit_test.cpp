#include "engine/data/live_edit.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.hpp"
#include "tests/common/test_world.hpp"

namespace {

namespace fs = std::filesystem;

class Analyser : public engine::Component {
 public:
  bool fill = false;
  std::int32_t width = 0;
  std::int32_t height = 0;
  int authoringChanges = 0;
  void OnAuthoringChange() override { ++authoringChanges; }
};

class Tally : public engine::DataAsset {
 public:
  std::int32_t count = 0;
  int authoringChanges = 0;
  void OnAuthoringChange() override { ++authoringChanges; }
};

class LiveEditTest : public ::testing::Test {
 protected:
  LiveEditTest() : dir(testing_world::MakeTempDir("hopfill-live")), loader(world.Engine(), registry, dir) {
    engine::Log::SetStderrEnabled(false);
    registry.RegisterComponent<Analyser>("Analyser")
        .Field("fill", &Analyser::fill)
        .Field("width", &Analyser::width)
        .Field("height", &Analyser::height);
    registry.RegisterAsset<Tally>("Tally").Field("count", &Tally::count);
    fs::create_directories(dir + "/scenes");
    fs::create_directories(dir + "/assets");
    Write("scenes/tools.json", Scene("false", 4, "[0, 0, 0]"));
    Write("assets/tally.json", R"({"type": "Tally", "fields": {"count": 1}})");
    world.Engine().LoadSceneNow(loader.LoadSceneFile("scenes/tools.json"));
    tally = &dynamic_cast<Tally&>(loader.LoadAsset("assets/tally.json"));
    analyser = world.Engine().ActiveScene().FindByPath("Tools")->GetComponent<Analyser>();
  }
  ~LiveEditTest() override { fs::remove_all(dir); }

  static std::string Scene(const std::string& fill, int width, const std::string& position) {
    return R"({"objects": [{"name": "Tools", "position": )" + position +
           R"(, "components": [{"type": "Analyser", "fields": {"fill": )" + fill +
           R"(, "width": )" + std::to_string(width) + "}}]}]}";
  }
  // Writes a file and moves its time on, so the change is seen whatever the clock's grain.
  void Write(const std::string& file, const std::string& text) {
    const std::string path = dir + "/" + file;
    const bool existed = fs::exists(path);
    const auto before = existed ? fs::last_write_time(path) : fs::file_time_type{};
    std::ofstream(path, std::ios::trunc) << text;
    if (existed) fs::last_write_time(path, before + std::chrono::seconds(1));
  }

  testing_world::TestWorld world;
  engine::TypeRegistry registry;
  std::string dir;
  engine::DataLoader loader;
  Tally* tally = nullptr;
  Analyser* analyser = nullptr;
};

TEST_F(LiveEditTest, AnEditedValueReachesTheLiveComponentAndRunsItsHook) {
  engine::LiveEditor editor(loader);
  EXPECT_EQ(editor.PollNow(), 0) << "nothing changed yet";
  analyser->height = 30;  // the running game's own value, not in the file

  Write("scenes/tools.json", Scene("true", 4, "[0, 2, 0]"));
  EXPECT_EQ(editor.PollNow(), 1);
  EXPECT_TRUE(analyser->fill);
  EXPECT_EQ(analyser->width, 4);
  EXPECT_EQ(analyser->height, 30) << "values the edit did not touch stay as the game made them";
  EXPECT_EQ(analyser->authoringChanges, 1);
  EXPECT_EQ(analyser->Transform().LocalPosition(), engine::Vec3(0, 2, 0));

  // Later loads of the scene use the edited file.
  world.Engine().LoadSceneNow(loader.LoadSceneFile("scenes/tools.json"));
  EXPECT_TRUE(world.Engine().ActiveScene().FindByPath("Tools")->GetComponent<Analyser>()->fill);
}

TEST_F(LiveEditTest, ABrokenEditIsReportedAndIgnored) {
  engine::LiveEditor editor(loader);
  struct Broken {
    const char* text;
    const char* message;
  };
  const Broken edits[] = {
      {R"({"objects": [{"name": "Tools", "components": [{"type": "Analyser", "fields": {"width": 1e20}}]}]})",
       "scenes/tools.json:1:79 (/objects/0/components/0/fields/width): 1e20 is not a 32-bit integer "
       "(the edit is ignored)"},
      {R"({"objects": [)", "scenes/tools.json:1:14: syntax error while parsing value"},
  };
  for (const Broken& b : edits) {
    engine::Log::Clear();
    Write("scenes/tools.json", b.text);
    EXPECT_EQ(editor.PollNow(), 0) << b.text;
    EXPECT_FALSE(analyser->fill);
    EXPECT_EQ(analyser->width, 4);
    EXPECT_EQ(analyser->authoringChanges, 0);
    ASSERT_FALSE(engine::Log::Lines().empty());
    const engine::LogLine& line = engine::Log::Lines().back();
    EXPECT_EQ(line.level, engine::LogLevel::Error);
    EXPECT_EQ(line.text.substr(0, std::strlen(b.message)), b.message);
  }
  EXPECT_EQ(editor.RefusedEdits(), 2);
  // The last good version stays in use, and a good edit after a bad one is taken.
  Write("scenes/tools.json", Scene("true", 6, "[0, 0, 0]"));
  EXPECT_EQ(editor.PollNow(), 1);
  EXPECT_EQ(analyser->width, 6);
  EXPECT_EQ(analyser->authoringChanges, 1);
}

TEST_F(LiveEditTest, AddedObjectsWaitForTheNextLoadWhileChangedValuesApplyNow) {
  engine::LiveEditor editor(loader);
  engine::Log::Clear();
  Write("scenes/tools.json",
        R"({"objects": [{"name": "Tools", "position": [0, 0, 0], "components": [{"type": "Analyser",
            "enabled": false, "fields": {"fill": false, "width": 5}}]}, {"name": "New"}]})");
  EXPECT_EQ(editor.PollNow(), 1);
  EXPECT_EQ(analyser->width, 5);
  EXPECT_FALSE(analyser->Enabled());
  EXPECT_EQ(analyser->authoringChanges, 1) << "one hook per changed component";
  EXPECT_EQ(world.Engine().ActiveScene().FindByPath("New"), nullptr);
  bool warned = false;
  for (const auto& line : engine::Log::Lines()) {
    warned |= line.level == engine::LogLevel::Warning &&
              line.text.find("load the scene again") != std::string::npos;
  }
  EXPECT_TRUE(warned);
  world.Engine().LoadSceneNow(loader.LoadSceneFile("scenes/tools.json"));
  EXPECT_NE(world.Engine().ActiveScene().FindByPath("New"), nullptr);
}

TEST_F(LiveEditTest, AnEditedDataAssetChangesAndHearsOfIt) {
  engine::LiveEditor editor(loader);
  Write("assets/tally.json", R"({"type": "Tally", "fields": {"count": 9}})");
  EXPECT_EQ(editor.PollNow(), 1);
  EXPECT_EQ(tally->count, 9);
  EXPECT_EQ(tally->authoringChanges, 1);
  EXPECT_EQ(analyser->authoringChanges, 0);
}

TEST_F(LiveEditTest, PollingFollowsTheFrameOnceInstalled) {
  engine::LiveEditor editor(loader, 0.0);
  editor.Install();
  Write("scenes/tools.json", Scene("true", 4, "[0, 0, 0]"));
  world.Step();
  EXPECT_TRUE(analyser->fill);
  EXPECT_EQ(analyser->authoringChanges, 1);
  world.Step(3);
  EXPECT_EQ(analyser->authoringChanges, 1) << "an edit is taken in once";
}

TEST_F(LiveEditTest, TheLoadersOwnWriteBackIsNotAnEdit) {
  engine::LiveEditor editor(loader);
  analyser->width = 12;
  loader.WriteBackComponent(*analyser, "scenes/tools.json");
  EXPECT_EQ(editor.PollNow(), 0);
  EXPECT_EQ(analyser->authoringChanges, 0);
}

}  // namespace
