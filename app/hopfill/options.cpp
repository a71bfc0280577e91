#include "app/hopfill/options.hpp"

#include <CLI/CLI.hpp>

#include <cmath>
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
  cli.add_flag("--wait-for-save-lock", o.waitForSaveLock,
               "When another run uses the save folder, wait for it to end instead of exiting");
  try {
    cli.parse(argc, argv);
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
  o.dtGiven = dt->count() > 0;
  auto usage = [&](const std::string& message) {
    std::cerr << "hopfill: " << message << "\n";
    result.exitCode = kExitUsage;
    return result;
  };
  if (!std::isfinite(o.dt)) return usage("--dt must be a finite number of seconds");
  if (o.seconds && !std::isfinite(*o.seconds)) return usage("--seconds must be finite");
  if (o.headless && !o.frames && !o.seconds && o.input.empty()) {
    return usage("--headless needs --frames, --seconds or --input to know when to stop");
  }
  if (o.dumpEvery > 0 && o.dump.empty()) return usage("--dump-every needs --dump FILE");
  if (!o.input.empty() && !o.record.empty() && o.input == o.record) {
    return usage("--input and --record name the same file");
  }
  return result;
}

}  // namespace hopfill::app
