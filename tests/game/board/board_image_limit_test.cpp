// An image a board is built from (its map, a stage's mask, the analyser's and the export's
// images) is held to the board's cap from its header, before it is decoded; a picture shown on
// the screen only to the decoder's own limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/data/data_loader.hpp"
#include "engine/io/png.hpp"
#include "game/board/board_types.hpp"
#include "game/game_types.hpp"
#include "tests/common/test_world.hpp"

namespace {

namespace fs = std::filesystem;

/// A PNG file of 1 x 1 pixels whose header declares `width` x `height`: only a reader that
/// decodes before it checks the size gets past the header.
void WriteDeclaredPng(const std::string& path, std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> png = engine::EncodePng(engine::Texture(1, 1));
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                              static_cast<std::streamsize>(png.size()));
}

TEST(BoardImages, AreRefusedFromTheirHeaderAboveTheBoardsCap) {
  testing_world::TestWorld world;
  engine::TypeRegistry registry;
  hopfill::RegisterGameTypes(registry);
  const std::string dir = testing_world::MakeTempDir("hopfill-board-images");
  // One tile more than a 2048 x 2048 board, far below the decoder's own limit.
  WriteDeclaredPng(dir + "/big.png", 4097, 1024);
  engine::DataLoader loader(world.Engine(), registry, dir);

  struct Case {
    const char* component;
    const char* fields;
    bool bounded;
  };
  const Case cases[] = {
      {"MapGeneration", R"({"mapTexture": "big.png"})", true},
      {"TileManager", R"({"mapSprite": "big.png"})", true},
      {"TileManager", R"({"fakeFillSprite": "big.png"})", true},
      {"RecordedPlayer", R"({"recordedClosedAreas": [null, "big.png"]})", true},
      {"ScanlineFill", R"({"tileSetSprite": "big.png"})", true},
      {"PixelImage", R"({"image": "big.png"})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.component) + " " + c.fields);
    const std::string scene = std::string(R"({"objects": [{"name": "A", "components": [{"type": ")") +
                              c.component + R"(", "fields": )" + c.fields + "}]}]}";
    try {
      (void)loader.LoadSceneText(scene, "scene.json");
      ADD_FAILURE() << "accepted";
    } catch (const engine::DataFileError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("the image \"big.png\" cannot be read"), std::string::npos) << what;
      const std::string capped = "4097 x 1024 pixels, more than the limit of 16384 per side and " +
                                 std::to_string(hopfill::kMaxBoardCells) + " in all";
      // A picture gets past the header, to the missing pixels behind it.
      EXPECT_EQ(what.find(capped) != std::string::npos, c.bounded) << what;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
