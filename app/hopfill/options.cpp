#include "app/hopfill/options.hpp"

#include "game/util/version.hpp"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <iostream>

namespace hopfill::app {

ParseResult ParseOptions(int argc, char** argv) {
  ParseResult result;
  Options& o = result.options;
  CLI::App cli{"hopfill: the puzzle game. Without --headless it opens a window.", "hopfill"};
  cli.add_flag("--headless", o.headless,
               "Run without a window at a fixed frame time, as fast as the machine goes");
  cli.add_option("--frames", o.frames, "Stop after N frames")->check(CLI::NonNegativeNumber);
  cli.add_option("--seconds", o.seconds, "Stop after S seconds of game time")
      ->check(CLI::NonNegativeNumber);
  auto* dt = cli.add_option("--dt", o.dt, "Frame time in seconds (default 1/60)")
                 ->check(CLI::PositiveNumber);
  cli.add_option("--input", o.input, "Play the input of a scripted input file");
  cli.add_option("--record", o.record, "Record the run's input to a file a later --input replays");
  cli.add_option("--dump", o.dump, "Write the state dump (JSON) to FILE after the last frame");
  cli.add_option("--dump-every", o.dumpEvery,
                 "With --dump: write one JSON line every N frames (and after the last frame)")
      ->check(CLI::PositiveNumber);
  cli.add_option("--level", o.level, "Store N as the current level before the first scene");
  auto* index = cli.add_option("--scene-index", o.sceneIndex,
                               "Start at this index of the scene list instead of 0")
                    ->check(CLI::NonNegativeNumber);
  auto* scene = cli.add_option("--scene", o.scene,
                               "Play one scene file alone (a path inside the data folder)");
  index->excludes(scene);
  cli.add_option("--data", o.dataDir, "The data folder (default: HOPFILL_DATA_DIR, else the data/ folder found above the executable, else ./data)");
  cli.add_option("--save-dir", o.saveDir, "Where save files go (default: HOPFILL_SAVE_DIR, else XDG data home)");
  cli.add_option("--config-dir", o.configDir,
                 "Where the stored settings go (default: HOPFILL_CONFIG_DIR, else XDG config home)");
  cli.add_option("--log", o.logFile, "Also append every log line to FILE");
  cli.add_option("--seed", o.seed, "Seed of the engine's random numbers");
  bool noWatch = false;
  cli.add_flag("--no-watch", noWatch, "Do not re-read data files edited while the game runs");
  cli.add_option("--screenshot", o.screenshot, "Window mode: write the last frame as a PNG");
  cli.add_flag("--sdk-fail", o.sdkFail,
               "The offline social SDK reports a failed start (F9 covers and uncovers the game)");
  cli.set_version_flag("--version", std::string(kGameName) + " " + Version(),
                       "Print the game's version and exit");
  auto* check = cli.add_option("--check", o.checkFile,
                               "Check every game scene of the scene list (or the scene FILE) "
                               "without playing; exit 3 when a problem is found")
                    ->expected(0, 1);
  cli.add_flag("--verbose", o.verbose,
               "Show info lines on the terminal too (they always go to --log and the dump)");
  std::string windowSize;
  cli.add_option("--window-size", windowSize,
                 "Window mode: WIDTHxHEIGHT in screen points (default 540x960, a phone's portrait "
                 "shape; never larger than the display's usable area)");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForVersion& e) {
    std::cout << e.what() << "\n";
    result.exitCode = kExitOk;
    return result;
  } catch (const CLI::CallForHelp&) {
    std::cout << cli.help();
    result.exitCode = kExitOk;
    return result;
  } catch (const CLI::ParseError& e) {
    std::cerr << "hopfill: " << e.what() << "\n" << "Run with --help for the flags.\n";
    result.exitCode = kExitUsage;
    return result;
  }
  o.watch = !noWatch;
  o.check = check->count() > 0;
  o.dtGiven = dt->count() > 0;
  auto usage = [&](const std::string& message) {
    std::cerr << "hopfill: " << message << "\n";
    result.exitCode = kExitUsage;
    return result;
  };
  if (!windowSize.empty()) {
    int w = 0, h = 0;
    char x = 0, rest = 0;
    if (std::sscanf(windowSize.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') ||
        w < 64 || h < 64 || w > 16384 || h > 16384) {
      return usage("--window-size wants WIDTHxHEIGHT, each from 64 to 16384 (got \"" + windowSize +
                   "\")");
    }
    o.windowWidth = w;
    o.windowHeight = h;
  }
  if (!std::isfinite(o.dt)) return usage("--dt must be a finite number of seconds");
  if (o.seconds && !std::isfinite(*o.seconds)) return usage("--seconds must be finite");
  if (o.headless && !o.check && !o.frames && !o.seconds && o.input.empty()) {
    return usage("--headless needs --frames, --seconds or --input to know when to stop");
  }
  if (o.dumpEvery > 0 && o.dump.empty()) return usage("--dump-every needs --dump FILE");
  if (!o.input.empty() && !o.record.empty() && o.input == o.record) {
    return usage("--input and --record name the same file");
  }
  return result;
}

}  // namespace hopfill::app
