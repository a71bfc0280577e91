#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>

#include "engine/io/paths.hpp"
#include "engine/io/png.hpp"
#include "tests/game/tools/tools_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using tools_test::ToolsWorld;

constexpr const char* kExport = "/04_Prefabs/_LevelDesign/FakeFill/FakeFill.png";

// A board whose map is all white, a fill-preview image `preview`, and a preview component.
struct PreviewWorld : ToolsWorld {
  explicit PreviewWorld(const std::vector<std::string>& map, const std::vector<std::string>& preview,
                        double dt = 0.01)
      : ToolsWorld(dt) {
    AddBoard(board_test::MapImage(map));
    registry->fakeFillSprite = board_test::MapImage(preview);
    engine::SceneObject& o = Engine().CreateObject("Preview");
    fake = &o.AddComponent<hopfill::FakeFill>();
    Step();
  }
  void Preview(std::vector<std::int32_t> ids, std::vector<engine::Vec2> poses) {
    fake->SetFillIDs(std::move(ids));
    fake->SetFillPoses(std::move(poses));
    fake->doFill = true;
  }
  [[nodiscard]] int LogCount(const std::string& prefix) const {
    int n = 0;
    for (const auto& l : LogLines()) n += l.text.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  hopfill::FakeFill* fake = nullptr;
};

TEST(FakeFill, TheFloodRecoloursOneRingPerTenthOfASecond) {
  PreviewWorld w({"......"}, {"BBBB#B"});
  w.Preview({3}, {{0, 0}});
  std::map<int, double> shownAt;  // column -> time its visual took the colour
  for (int frame = 0; frame < 80; ++frame) {
    w.Step();
    for (int x = 0; x < 6; ++x) {
      if (!shownAt.count(x) && w.ViewAt(x, 0)->LatestID() == 3) {
        shownAt[x] = w.Engine().Time().ScaledTime();
      }
    }
  }
  // The kinds came from the preview image; the wall stops the flood, so [5, 0] keeps its look.
  EXPECT_EQ(w.TileAt(5, 0)->ID, 3);
  ASSERT_EQ(shownAt.size(), 4u);
  EXPECT_EQ(w.ViewAt(5, 0)->LatestID(), 0);
  for (int x = 1; x < 4; ++x) {
    EXPECT_NEAR(shownAt[x] - shownAt[x - 1], 0.1, 0.011) << "ring " << x;
  }
  EXPECT_EQ(w.ViewAt(2, 0)->ShownColor(), w.builder->colors[3]);
  EXPECT_FALSE(w.fake->doFill);
  // Every position reached on the board is logged, the rejected ones too.
  EXPECT_EQ(w.CountLog("x: 0 y: 0 -3"), 2);  // the start, then reached back from [1, 0]
  EXPECT_EQ(w.CountLog("x: 4 y: 0 -1"), 1);
  EXPECT_EQ(w.CountLog("x: 1 y: 0 -3"), 2);  // entered once, then reached back from [2, 0]
}

TEST(FakeFill, TilesAlreadyShowingTheColourPassTheFloodOnAtOnce) {
  PreviewWorld w({"BBBB"}, {"BBBB"});
  w.Preview({3}, {{0, 0}});
  w.Step();
  EXPECT_EQ(w.fake->CheckedTiles().Count(), 4);
  EXPECT_EQ(w.fake->RoutineCount(), 0);
}

TEST(FakeFill, ASecondPreviewRecoloursNothing) {
  PreviewWorld w({"...", "..."}, {"BBB", "BBB"});
  w.Preview({3, 3}, {{0, 0}, {2, 1}});  // two fills in one region meet; each tile once
  w.Step(100);
  EXPECT_EQ(w.fake->CheckedTiles().Count(), 6);
  for (int x = 0; x < 3; ++x) {
    for (int y = 0; y < 2; ++y) w.ViewAt(x, y)->SetColor(w.builder->colors[0]);
  }
  const int logged = w.LogCount("x: ");
  w.fake->doFill = true;
  w.Step(100);
  for (int x = 0; x < 3; ++x) {
    for (int y = 0; y < 2; ++y) EXPECT_EQ(w.ViewAt(x, y)->LatestID(), 0) << x << "," << y;
  }
  EXPECT_EQ(w.fake->CheckedTiles().Count(), 6);
  EXPECT_EQ(w.LogCount("x: ") - logged, 2);  // each flood ends at its start
}

TEST(FakeFill, FillPositionsAreTruncatedTowardZeroAndBadStartsDoNothing) {
  struct Case {
    engine::Vec2 pos;
    std::int32_t id;
    int recoloured;
  } cases[] = {
      {{2.7f, 3.2f}, 3, 1},   // tile (2, 3), the only blue one
      {{-0.5f, 0.0f}, 4, 1},  // tile (0, 0), the only green one
      {{0.0f, 0.0f}, 3, 0},   // its kind is not the colour
      {{9.0f, 0.0f}, 3, 0},   // off the board
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos.x);
    PreviewWorld w({"...", "...", "...", "..."}, {"..B", "...", "...", "G.."});
    w.Preview({c.id}, {c.pos});
    w.Step(30);
    EXPECT_EQ(w.fake->CheckedTiles().Count(), c.recoloured);
  }
}

class Export : public ::testing::Test {
 protected:
  Export() : dir(testing_world::MakeTempDir("hopfill-export")) { engine::Paths::SetDataDir(dir); }
  ~Export() override {
    engine::Paths::ResetOverrides();
    fs::remove_all(dir);
  }
  std::string dir;
};

TEST_F(Export, TheLKeyWritesTheUprightBoardThroughTheRegistrysPaletteThenAsksForThePreview) {
  PreviewWorld w({"BG.", "R#Y"}, {"BG.", "R#Y"});
  w.registry->mapSprite = board_test::MapImage({"...", "..."});
  w.TapKey(engine::Key::L);
  w.Step();
  const std::string file = dir + kExport;
  ASSERT_TRUE(fs::exists(file));
  EXPECT_TRUE(w.fake->doFill) << "set at the end of the frame of the key";
  EXPECT_EQ(w.CountLog("HEMEN HEMEN HEMEN HEMEN BOYAMAN LAZIM CABUK OL COK ACIL BOYAMAN LAZIM "
                       "AAAAAAAAAAAAAAAA"),
            1);
  const engine::Texture png = engine::LoadPng(file);
  ASSERT_EQ(png.Width(), 3);
  ASSERT_EQ(png.Height(), 2);
  EXPECT_EQ(png.GetPixel(0, 1), engine::Color::Green());  // kind 3 (blue) at the top left
  EXPECT_EQ(png.GetPixel(1, 1), engine::Color::Blue());   // kind 4 (green)
  EXPECT_EQ(png.GetPixel(0, 0), engine::Color::Red());
  EXPECT_EQ(png.GetPixel(1, 0), engine::Color::Black());
  EXPECT_EQ(png.GetPixel(2, 0), engine::Color::Yellow());
  EXPECT_EQ(png.GetPixel(2, 1), engine::Color::White());
  w.Step();
  EXPECT_FALSE(w.fake->doFill) << "the preview served the request";

  // Read back as the fill-preview image, blue and green swap and the rest stay.
  w.registry->fakeFillSprite = std::make_shared<engine::Texture>(png);
  w.registry->RegenerateTileIDS();
  EXPECT_EQ(w.TileAt(0, 1)->ID, 4);
  EXPECT_EQ(w.TileAt(1, 1)->ID, 3);
  EXPECT_EQ(w.TileAt(0, 0)->ID, 2);
  EXPECT_EQ(w.TileAt(1, 0)->ID, 1);
  EXPECT_EQ(w.TileAt(2, 0)->ID, 5);
  EXPECT_EQ(w.TileAt(2, 1)->ID, 0);
}

TEST_F(Export, KindsThePaletteLacksAreNamedInAWarningInsteadOfASuccess) {
  PreviewWorld w({"BY.", "R#Y"}, {"BY.", "R#Y"});
  w.registry->colors.resize(3);  // white, black, red
  w.registry->GeneratePNG(*w.fake);
  w.Step();
  for (const auto& l : w.LogLines()) EXPECT_EQ(l.text.rfind("The board was exported", 0), std::string::npos);
  EXPECT_EQ(w.CountLog("The board was written to " + dir + kExport +
                       " only in part: the TileManager's palette has 3 colours, none for kind 3 "
                       "(blue) and kind 5 (yellow); 3 tiles are left transparent (0, 0, 0, 0)"),
            1);
  EXPECT_EQ(engine::LoadPng(dir + kExport).GetPixel(0, 1), engine::Color(0, 0, 0, 0));
}

TEST_F(Export, AFailedWriteNamesThePathAndThePreviewStillRuns) {
  // Where the folder should be, a file stands.
  { std::ofstream(dir + "/04_Prefabs") << "not a folder"; }
  PreviewWorld w({".."}, {".."});
  w.registry->GeneratePNG(*w.fake);
  w.Step();
  bool named = false;
  for (const auto& l : w.LogLines()) {
    named |= l.level == engine::LogLevel::Error && l.text.find(dir + kExport) != std::string::npos;
  }
  EXPECT_TRUE(named);
  EXPECT_TRUE(w.fake->doFill);
}

// The export is a file of the data folder: a link on its way (the file's own, or a folder's,
// also one to what does not exist yet) must not carry the write anywhere else.
TEST_F(Export, ALinkOutOfTheDataFolderIsRefusedAndWhatItLeadsToIsUntouched) {
  const std::string outside = testing_world::MakeTempDir("hopfill-export-outside");
  struct Case {
    const char* what;
    std::function<void()> link;
    const char* untouched;  // under `outside`
  };
  const std::string design = dir + "/04_Prefabs/_LevelDesign";
  const Case cases[] = {
      {"the file, to a file outside",
       [&] {
         fs::create_directories(design + "/FakeFill");
         std::ofstream(outside + "/precious.png") << "precious";
         fs::create_symlink(outside + "/precious.png", design + "/FakeFill/FakeFill.png");
       },
       "/precious.png"},
      {"the file, to a missing file outside",
       [&] {
         fs::create_directories(design + "/FakeFill");
         fs::create_symlink(outside + "/new.png", design + "/FakeFill/FakeFill.png");
       },
       "/new.png"},
      {"the design folder, to a folder outside",
       [&] {
         fs::create_directories(dir + "/04_Prefabs");
         fs::create_symlink(outside, design);
       },
       "/FakeFill"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir + "/04_Prefabs");
    for (const auto& e : fs::directory_iterator(outside)) fs::remove_all(e.path());
    c.link();
    const bool existed = fs::exists(outside + c.untouched);
    PreviewWorld w({".."}, {".."});
    w.registry->GeneratePNG(*w.fake);
    w.Step();
    int refused = 0;
    for (const auto& l : w.LogLines()) {
      refused += l.level == engine::LogLevel::Error &&
                 l.text.rfind("The board could not be exported to " + dir + kExport, 0) == 0 &&
                 l.text.find("outside the folder") != std::string::npos;
    }
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(fs::exists(outside + c.untouched), existed);
    if (existed) {
      EXPECT_EQ(fs::file_size(outside + c.untouched), 8u);
    }
    EXPECT_TRUE(w.fake->doFill);
  }
  fs::remove_all(outside);
}

}  // namespace
