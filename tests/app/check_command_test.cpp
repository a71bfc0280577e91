// `hopfill --check`: the level checker as a designer runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/run_game.hpp"
#include "tests/common/test_world.hpp"

namespace {

namespace fs = std::filesystem;

// What one run of the checker gave. Run fills in all three fields, so the -1 stands only in a
// value made without a run.
struct Checked {
  int exitCode = -1;
  std::string out;
  std::string err;
};


// Gives each test a temporary folder of its own, removed with its contents when the test ends,
// even after a failed expectation.
class CheckCommand : public ::testing::Test {
 protected:
  CheckCommand() : tmp(testing_world::MakeTempDir("hopfill-check-app")) {}
  ~CheckCommand() override { fs::remove_all(tmp); }

  // Puts the executable in front of the arguments and starts it through app_test::Run, giving it
  // the test's temporary folder.
  Checked Run(const std::vector<std::string>& args) {
    std::vector<std::string> command{HOPFILL_EXE};
    command.insert(command.end(), args.begin(), args.end());
    const app_test::RunResult r = app_test::Run(std::move(command), tmp);
    return {r.exitCode, r.out, r.err};
  }
  std::string tmp;
};

TEST_F(CheckCommand, TheShippedDataIsCleanAndABrokenFolderExitsThreeWithOneLinePerProblem) {
  const Checked shipped = Run({"--check", "--data", testing_world::SourceDir() + "/data"});
  EXPECT_EQ(shipped.exitCode, 0) << shipped.out << shipped.err;
  // Problems go to standard output and the summary to standard error, so clean data must leave
  // standard output empty.
  EXPECT_EQ(shipped.out, "");
  EXPECT_NE(shipped.err.find("no problems"), std::string::npos) << shipped.err;

  const std::string data = testing_world::TestData("check/data");
  const Checked broken = Run({"--check", "--data", data});
  EXPECT_EQ(broken.exitCode, 3);
  // The whole output is compared, so a second problem line would fail too. The index in /scenes/3
  // counts from 0: it is the fourth entry.
  EXPECT_EQ(broken.out,
            "scenes.json:1:75 (/scenes/3): the scene scenes/gone.json does not exist\n");

  // One file: a path to it, or its name in the data folder.
  EXPECT_EQ(Run({"--check", data + "/scenes/good.json", "--data", data}).exitCode, 0);
  EXPECT_EQ(Run({"--data", data, "--check", "scenes/good.json"}).exitCode, 0);
  // A file outside the data folder is a wrong argument, status 2, not a problem found in the data,
  // status 3.
  const Checked outside = Run({"--data", data, "--check", "/etc/hostname"});
  EXPECT_EQ(outside.exitCode, 2);
  EXPECT_NE(outside.err.find("not a scene file inside the data folder"), std::string::npos);
}

TEST_F(CheckCommand, AFileThatIsNoSceneIsNamedAsWhatItIs) {
  const std::string data = tmp + "/data";
  // The test adds entries to the folder, so it works on a copy and leaves the shared test data
  // alone.
  fs::copy(testing_world::TestData("check/data"), data, fs::copy_options::recursive);
  // The links name each other, so following either one never reaches a file. A link may be made
  // before its target exists, which is why the order here works.
  fs::create_symlink("loop_b.json", data + "/scenes/loop_a.json");
  fs::create_symlink("loop_a.json", data + "/scenes/loop_b.json");
  fs::create_directory(data + "/scenes/folder.json");
  struct Case {
    std::string file;
    std::string says;
  } cases[] = {
      {data + "/scenes/loop_a.json",
       "scenes/loop_a.json: it is a loop of symbolic links (or a chain too long to follow), not a "
       "file\n"},
      {"scenes/folder.json", "scenes/folder.json: it is a folder, not a file\n"},
  };
  // One case gives a full path and the other a name within the data folder; both are reported by
  // the path relative to that folder.
  for (const Case& c : cases) {
    const Checked r = Run({"--check", c.file, "--data", data});
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_EQ(r.out, c.says);
  }
}

}  // namespace
