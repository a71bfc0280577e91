// Files written in pieces that replace their path whole, and the side files a killed writer
// leaves: found by their name, removed only when no writer holds them.
#include "engine/io/replacing_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/test_world.hpp"

namespace {

namespace fs = std::filesystem;

std::string TextOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void MakeOld(const std::string& path) {
  const utimbuf old{std::time(nullptr) - 60, std::time(nullptr) - 60};
  ASSERT_EQ(::utime(path.c_str(), &old), 0) << path;
}

std::vector<std::string> SideFilesIn(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.path().filename().string().find(".tmp-") != std::string::npos) {
      out.push_back(fs::relative(e.path(), dir).string());
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ReplacingFile, ThePiecesReplaceTheFileOnlyAtCommitAndAFailureKeepsTheOldOne) {
  const std::string dir = testing_world::MakeTempDir("hopfill-replacing");
  const std::string file = dir + "/lines.json";
  std::ofstream(file) << "old";
  std::string error;
  {
    engine::ReplacingFile out;
    ASSERT_TRUE(out.Open(file, error)) << error;
    ASSERT_TRUE(out.Write("a\n", error)) << error;
    ASSERT_TRUE(out.Write("b\n", error)) << error;
    EXPECT_EQ(TextOf(file), "old") << "written in place";
    EXPECT_EQ(SideFilesIn(dir).size(), 1u);
    ASSERT_TRUE(out.Commit(error)) << error;
  }
  EXPECT_EQ(TextOf(file), "a\nb\n");
  {
    engine::ReplacingFile abandoned;  // a run that failed before its end
    ASSERT_TRUE(abandoned.Open(file, error)) << error;
    ASSERT_TRUE(abandoned.Write("c\n", error)) << error;
  }
  EXPECT_EQ(TextOf(file), "a\nb\n");
  EXPECT_TRUE(SideFilesIn(dir).empty());
  fs::remove_all(dir);
}

TEST(ReplacingFile, OnlyTheLeftoversOfKilledWritersAreRemoved) {
  const std::string dir = testing_world::MakeTempDir("hopfill-leftovers");
  const std::string outside = testing_world::MakeTempDir("hopfill-leftovers-outside");
  fs::create_directories(dir + "/scenes");
  fs::create_directories(dir + "/design/FakeFill");
  // A writer killed in the middle of its write: it never gets to remove its side file.
  const pid_t child = ::fork();
  if (child == 0) {
    auto* killed = new engine::ReplacingFile;
    std::string error;
    if (!killed->Open(dir + "/scenes/game01.json", error) || !killed->Write("{", error)) _exit(1);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_EQ(SideFilesIn(dir).size(), 1u);
  MakeOld(dir + "/" + SideFilesIn(dir)[0]);
  const std::vector<std::string> others = {
      "design/FakeFill/FakeFill.png.tmp-Zz9Yy8",  // below, and not a JSON file
      "scenes/fresh.json.tmp-q1w2e3",              // just made: its writer may not hold it yet
      "scenes/short.json.tmp-12345",               // not the six characters of a side file
      "scenes/long.json.tmp-1234567",
      "scenes/odd.json.tmp-ab_def",
  };
  for (const std::string& name : others) std::ofstream(dir + "/" + name) << "x";
  for (const std::string& name : others) {
    if (name.find("fresh") == std::string::npos) MakeOld(dir + "/" + name);
  }
  // Behind a linked folder: not this folder's to clean.
  std::ofstream(outside + "/level.json.tmp-a1b2c3") << "x";
  MakeOld(outside + "/level.json.tmp-a1b2c3");
  fs::create_directory_symlink(outside, dir + "/linked");
  // A writer at work, however old its side file looks.
  engine::ReplacingFile working;
  std::string error;
  ASSERT_TRUE(working.Open(dir + "/scenes/game02.json", error)) << error;
  const std::vector<std::string> before = SideFilesIn(dir);
  for (const std::string& name : before) {
    if (name.find("game02") != std::string::npos) MakeOld(dir + "/" + name);
  }

  std::vector<std::string> removed = engine::RemoveLeftoverSideFiles(dir);
  for (std::string& path : removed) path = fs::relative(path, dir).string();
  std::sort(removed.begin(), removed.end());
  ASSERT_EQ(removed.size(), 2u);
  EXPECT_EQ(removed[0], "design/FakeFill/FakeFill.png.tmp-Zz9Yy8");
  EXPECT_EQ(removed[1].rfind("scenes/game01.json.tmp-", 0), 0u) << removed[1];
  EXPECT_EQ(SideFilesIn(dir).size(), before.size() - 2);
  EXPECT_TRUE(fs::exists(outside + "/level.json.tmp-a1b2c3"));
  ASSERT_TRUE(working.Commit(error)) << error;
  fs::remove_all(dir);
  fs::remove_all(outside);
}

}  // namespace
