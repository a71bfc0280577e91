// `cmake --install` into a temporary prefix puts the game in place as a desktop expects it, and
// the installed game runs from any working folder without being told where its data is.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <regex>
#include <string>

#include "engine/io/png.hpp"
#include "tests/app/run_game.hpp"
#include "tests/common/test_world.hpp"

namespace {

namespace fs = std::filesystem;

// The validators come from Debian's desktop-file-utils and appstream (scripts/install-deps.sh).
std::string Tool(const std::string& name) {
  // The directories are tried in order and the first hit wins; PATH is not consulted. An empty
  // result means the tool was found in none of them, which the caller turns into a skip.
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    const std::string path = std::string(dir) + "/" + name;
    if (fs::exists(path)) return path;
  }
  return "";
}

// One install serves the whole suite, so the tests treat the prefix as read-only and write their
// own output beside it, under tmp_.
class Install : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tmp_ = testing_world::MakeTempDir("hopfill-install");
    // The space makes every path below the prefix contain one, so a path that gets split on blanks
    // shows up as a failure.
    prefix_ = tmp_ + "/prefix with space";
    // The result is stored, not asserted here, so that SetUp can check it before each test.
    installed_ = app_test::Run({HOPFILL_CMAKE, "--install", HOPFILL_BUILD_DIR, "--prefix", prefix_},
                               tmp_);
  }
  static void TearDownTestSuite() { fs::remove_all(tmp_); }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a broken install is reported
    // with its own output and not as a list of absent files.
    ASSERT_EQ(installed_.exitCode, 0) << installed_.out << installed_.err;
  }
  static std::string P(const std::string& rel) { return prefix_ + "/" + rel; }

  // Static because gtest builds a new fixture object for each test, while these values must last
  // from SetUpTestSuite to TearDownTestSuite.
  static inline std::string tmp_, prefix_;
  static inline app_test::RunResult installed_;
};

TEST_F(Install, PutsTheExecutablesDataIconDesktopEntryAndMetainfoInPlace) {
  for (const char* rel : {"bin/hopfill", "bin/hopfill-save", "share/hopfill/data/scenes.json",
                          "share/hopfill/data/prefabs/player.json",
                          "share/hopfill/screenshots/level01-portrait.png",
                          "share/applications/org.hopfill.hopfill.desktop",
                          "share/metainfo/org.hopfill.hopfill.metainfo.xml"}) {
    EXPECT_TRUE(fs::is_regular_file(P(rel))) << rel << " is not installed";
  }
  const engine::Texture icon =
      engine::LoadPng(P("share/icons/hicolor/256x256/apps/org.hopfill.hopfill.png"));
  EXPECT_EQ(icon.Width(), 256);
  EXPECT_EQ(icon.Height(), 256);
  // Drawn, not blank: the corner is transparent, the middle opaque.
  EXPECT_EQ(icon.GetPixel(0, 0).a, 0.0f);
  EXPECT_EQ(icon.GetPixel(128, 128).a, 1.0f);
}

TEST_F(Install, TheDesktopEntryAndTheMetainfoPassTheirValidatorsAndNameThisVersion) {
  const std::string desktop = P("share/applications/org.hopfill.hopfill.desktop");
  const std::string metainfo = P("share/metainfo/org.hopfill.hopfill.metainfo.xml");
  const std::string text = app_test::ReadFile(desktop);
  // The newlines on both sides demand the whole line: "TryExec=hopfill" or "Exec=hopfill
  // --headless" would not match.
  EXPECT_NE(text.find("\nExec=hopfill\n"), std::string::npos);
  EXPECT_NE(text.find("\nIcon=org.hopfill.hopfill\n"), std::string::npos);
  const std::string meta = app_test::ReadFile(metainfo);
  // The version macro must be a string literal, as it is joined to its neighbours at compile time.
  // The closing quote stops a longer version with the same beginning from matching.
  EXPECT_NE(meta.find("<release version=\"" HOPFILL_VERSION "\""), std::string::npos) << meta;
  EXPECT_NE(meta.find("<launchable type=\"desktop-id\">org.hopfill.hopfill.desktop</launchable>"),
            std::string::npos);
  // Every screenshot the metainfo shows ships with the install, under the same name.
  const std::regex shot("screenshots/([a-z0-9-]+\\.png)</image>");
  int shots = 0;
  // Group 1 is the bare file name: "screenshots/level01-portrait.png</image>" yields
  // "level01-portrait.png".
  for (std::sregex_iterator m(meta.begin(), meta.end(), shot), end; m != end; ++m, ++shots) {
    EXPECT_TRUE(fs::is_regular_file(P("share/hopfill/screenshots/" + (*m)[1].str()))) << (*m)[1];
  }
  // Without a match the loop above would check nothing and still pass.
  EXPECT_GE(shots, 1);

  const std::string desktopValidate = Tool("desktop-file-validate");
  const std::string appstream = Tool("appstreamcli");
  if (desktopValidate.empty() || appstream.empty()) {
    // This ends the test here, after the text checks, so those count even on a machine without the
    // validators.
    GTEST_SKIP() << "desktop-file-validate or appstreamcli is missing: run scripts/install-deps.sh";
  }
  const app_test::RunResult d = app_test::Run({desktopValidate, desktop}, tmp_);
  EXPECT_EQ(d.exitCode, 0) << d.out << d.err;
  // Warnings can leave the exit code at zero, so silence is required as well.
  EXPECT_EQ(d.out + d.err, "") << "the desktop entry has warnings";
  // With --no-net the verdict does not depend on a connection.
  const app_test::RunResult a = app_test::Run({appstream, "validate", "--no-net", metainfo}, tmp_);
  EXPECT_EQ(a.exitCode, 0) << a.out << a.err;
}

TEST_F(Install, TheInstalledGameFindsItsDataFromAnyFolder) {
  const std::string dump = tmp_ + "/dump.json";
  // From the root folder, with no data flag and no data variable.
  const app_test::RunResult r = app_test::Run(
      {P("bin/hopfill"), "--headless", "--scene-index", "2", "--frames", "30", "--dump", dump,
       "--save-dir", tmp_ + "/save", "--config-dir", tmp_ + "/config"},
      tmp_, "/", {"HOPFILL_DATA_DIR="});
  // Fatal, since a failed run may leave no dump to parse.
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto state = nlohmann::json::parse(app_test::ReadFile(dump));
  EXPECT_EQ(state.at("frame"), 30);
  // Indices count from zero and level n sits at n + 1 in the scene list, so index 2 is level 1.
  EXPECT_EQ(state.at("scene").at("index"), 2);

  // Reads the save folder given to the game above, so it has to come after that run.
  const app_test::RunResult save = app_test::Run(
      {P("bin/hopfill-save"), "list"}, tmp_, "/",
      {"HOPFILL_DATA_DIR=", "HOPFILL_SAVE_DIR=" + tmp_ + "/save"});
  EXPECT_EQ(save.exitCode, 0) << save.err;

  // The version flag, where this build has one, names the project's version.
  const app_test::RunResult help = app_test::Run({P("bin/hopfill"), "--help"}, tmp_, "/");
  if (help.out.find("--version") != std::string::npos) {
    const app_test::RunResult v = app_test::Run({P("bin/hopfill"), "--version"}, tmp_, "/");
    EXPECT_EQ(v.exitCode, 0);
    EXPECT_NE(v.out.find(HOPFILL_VERSION), std::string::npos) << v.out;
  }
}

}  // namespace
