// The terminal is the player's: standard error shows warnings and errors unless asked for more,
// while the log file and the kept lines (the state dump's "log") always get every line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.hpp"
#include "tests/common/test_world.hpp"

namespace {

struct Written {
  std::string terminal, file;
  std::size_t kept = 0;
};

// Logs one line per level and returns what reached the terminal, the file and the kept lines. The
// least level is set for standard error alone. The outputs are set up before the capture starts,
// and the kept lines are counted before the final Clear, which empties them.
Written WriteOneOfEach(engine::LogLevel least, const std::string& file) {
  engine::Log::Clear();
  engine::Log::SetStderrEnabled(true);
  engine::Log::SetStderrLevel(least);
  EXPECT_TRUE(engine::Log::SetFile(file));
  testing::internal::CaptureStderr();
  engine::Log::Info("an info line");
  engine::Log::Warning("a warning line");
  engine::Log::Error("an error line");
  Written w;
  w.terminal = testing::internal::GetCapturedStderr();
  engine::Log::SetFile("");
  // Puts back the level the test expects as the default, so one call does not change what later
  // code sees.
  engine::Log::SetStderrLevel(engine::LogLevel::Warning);
  engine::Log::SetStderrEnabled(false);
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  w.file = s.str();
  w.kept = engine::Log::Lines().size();
  engine::Log::Clear();
  return w;
}

TEST(Log, TheTerminalShowsWarningsAndErrorsUnlessVerboseAndTheFileGetsEverything) {
  const std::string dir = testing_world::MakeTempDir("hopfill-log");
  // Read before the first WriteOneOfEach, which sets the level itself and would hide a different
  // default.
  EXPECT_EQ(engine::Log::StderrLevel(), engine::LogLevel::Warning) << "the default is quiet";

  const Written quiet = WriteOneOfEach(engine::LogLevel::Warning, dir + "/quiet.log");
  EXPECT_EQ(quiet.terminal.find("an info line"), std::string::npos);
  EXPECT_NE(quiet.terminal.find("a warning line"), std::string::npos);
  EXPECT_NE(quiet.terminal.find("an error line"), std::string::npos);
  EXPECT_NE(quiet.file.find("an info line"), std::string::npos);
  EXPECT_NE(quiet.file.find("a warning line"), std::string::npos);
  // All three, although the terminal was to show two: its level does not thin out the kept lines.
  EXPECT_EQ(quiet.kept, 3u);

  const Written verbose = WriteOneOfEach(engine::LogLevel::Info, dir + "/verbose.log");
  EXPECT_NE(verbose.terminal.find("an info line"), std::string::npos);
  EXPECT_NE(verbose.terminal.find("an error line"), std::string::npos);

  // The level is a lower bound: at Error even warnings stay off the terminal.
  const Written errorsOnly = WriteOneOfEach(engine::LogLevel::Error, dir + "/errors.log");
  EXPECT_EQ(errorsOnly.terminal.find("a warning line"), std::string::npos);
  EXPECT_NE(errorsOnly.terminal.find("an error line"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
