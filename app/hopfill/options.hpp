#pragma once
// The command line of the game executable. Every flag is listed by `hopfill --help`.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hopfill::app {

struct Options {
  bool headless = false;                // no window; fixed frame time, as fast as the machine goes
  std::optional<std::int64_t> frames;   // stop after this many frames
  std::optional<double> seconds;        // stop after this much scaled game time
  double dt = 1.0 / 60.0;               // frame time in seconds (headless, or when given)
  bool dtGiven = false;                 // a window measures its frames unless --dt was given
  std::string input;                    // scripted input file
  std::string record;                   // file to record the run's input to
  std::string dump;                     // state dump file ("" none)
  std::int64_t dumpEvery = 0;           // 0: one dump after the last frame; N: a line per N frames
  std::optional<std::int32_t> level;    // stored as "CurrentLevel" before the first scene
  std::optional<int> sceneIndex;        // start at this index of the scene list (default 0)
  std::string scene;                    // play this one scene file alone
  std::string dataDir;                  // the data folder ("" the default)
  std::string saveDir;
  std::string configDir;
  std::string logFile;
  std::optional<std::uint64_t> seed;    // the engine's random seed
  bool watch = true;                    // live editing of the data files
  std::string screenshot;               // window mode: the last frame as PNG
  bool sdkFail = false;                 // the offline social SDK reports a failed start
  bool check = false;                   // check the levels instead of playing
  std::string checkFile;                // with check: only this scene file ("" every game scene)
  bool verbose = false;                 // info lines on the terminal too, not only warnings
  int windowWidth = 540;                // window mode: the size asked for, in screen points
  int windowHeight = 960;               //   (a phone's portrait shape by default)
  bool waitForSaveLock = false;         // wait for another run's save folder lock, not exit 1
};

/// What parsing decided: run with the options, or exit at once with `exitCode` (0 after --help,
/// 2 for bad usage, with the message already written).
struct ParseResult {
  Options options;
  std::optional<int> exitCode;
};

[[nodiscard]] ParseResult ParseOptions(int argc, char** argv);

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the platform failed (no window, a file not written)
inline constexpr int kExitUsage = 2;
inline constexpr int kExitBadData = 3;
inline constexpr int kExitHookFailed = 4;  // headless: a hook or routine failed (dump written)

}  // namespace hopfill::app
