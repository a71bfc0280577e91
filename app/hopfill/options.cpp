/*
 * Turns the command line into a ParseResult. Flags and plain strings are bound straight to the
 * Options fields, while numbers and the window size land in local strings first. A scan for
 * missing values runs before the library's parse, the local texts are converted after it, and the
 * rules between flags come last because they need the converted values. The first failure prints
 * one message and sets exitCode; when exitCode is still empty at the end, the caller should run
 * the game with the options.
 */
#include "app/hopfill/options.hpp"

#include "game/util/version.hpp"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <iostream>

namespace hopfill::app {
namespace {

constexpr std::int64_t kMaxInt64 = std::numeric_limits<std::int64_t>::max();

/// A whole number in [min, max], written in full (no sign of "+", no fraction, nothing after).
bool ReadWhole(const std::string& text, std::int64_t min, std::int64_t max,
               std::optional<std::int64_t>& out) {
  // from_chars reports where it stopped, so comparing `end` with the end of the text refuses
  // trailing characters: "12a" stops at the "a" and fails. A value too big for 64 bits fails
  // through `ec`. `out` is written only on success, so a refused text leaves the caller's optional
  // as it was.
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return false;
  out = v;
  return true;
}

/// A finite number of seconds, above 0 (or 0 too when `zeroToo`).
bool ReadSeconds(const std::string& text, bool zeroToo, std::optional<double>& out) {
  // strtod, not from_chars: the browser build's library has no floating-point from_chars. What
  // strtod takes beyond a plain decimal (leading blanks, a "+", hexadecimal) is refused first.
  if (text.empty() || text.find_first_of(" \t\n\v\f\r+xX") != std::string::npos) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  // ERANGE covers both ends of the range, so "1e999" is refused here. "inf" and "nan" are words
  // strtod accepts without an error, which is why isfinite is needed too. errno is cleared before
  // the call because strtod never resets it.
  if (errno == ERANGE || end != text.c_str() + text.size() || !std::isfinite(v)) return false;
  if (v < 0 || (v == 0 && !zeroToo)) return false;
  out = v;
  return true;
}

}  // namespace

ParseResult ParseOptions(int argc, char** argv) {
  ParseResult result;
  // An alias into `result`: what the library writes through it during the parse is what gets
  // returned.
  Options& o = result.options;
  CLI::App cli{"hopfill: the puzzle game. Without --headless it opens a window.", "hopfill"};
  // Numbers are taken as text and read below, so a bad one gets a short message of our own
  // rather than the library's range (which prints the largest double in full).
  std::string frames, seconds, dtText, dumpEvery, level, sceneIndex, seed;
  cli.add_flag("--headless", o.headless,
               "Run without a window at a fixed frame time, as fast as the machine goes");
  cli.add_option("--frames", frames, "Stop after N frames");
  cli.add_option("--seconds", seconds, "Stop after S seconds of game time");
  // The option pointer is kept so that its count can later tell `--dt` given from `--dt` left out,
  // even when the value given equals the default.
  auto* dt = cli.add_option("--dt", dtText,
                            "Frame time in seconds (default 1/60; an input script's own time "
                            "steps win)");
  cli.add_option("--input", o.input, "Play the input of a scripted input file");
  cli.add_option("--record", o.record, "Record the run's input to a file a later --input replays");
  cli.add_option("--dump", o.dump,
                 "Write the state dump (JSON) to FILE after the last frame (- for standard output)");
  cli.add_option("--dump-every", dumpEvery,
                 "With --dump: write one JSON line every N frames (and after the last frame)");
  cli.add_option("--level", level, "Store N as the current level before the first scene");
  auto* index = cli.add_option("--scene-index", sceneIndex,
                               "Start at this index of the scene list instead of 0");
  auto* scene = cli.add_option("--scene", o.scene,
                               "Play one scene file alone (a path inside the data folder)");
  // Giving both flags makes the parse throw, so the clash is reported by the ParseError handler
  // below.
  index->excludes(scene);
  cli.add_option("--data", o.dataDir, "The data folder (default: HOPFILL_DATA_DIR, else the data/ folder found above the executable, else ./data)");
  cli.add_option("--save-dir", o.saveDir, "Where save files go (default: HOPFILL_SAVE_DIR, else XDG data home)");
  cli.add_option("--config-dir", o.configDir,
                 "Where the stored settings go (default: HOPFILL_CONFIG_DIR, else XDG config home)");
  cli.add_option("--log", o.logFile, "Also append every log line to FILE");
  cli.add_option("--seed", seed, "Seed of the engine's random numbers");
  bool noWatch = false;
  cli.add_flag("--no-watch", noWatch, "Do not re-read data files edited while the game runs");
  cli.add_option("--screenshot", o.screenshot, "Window mode: write the last frame as a PNG");
  cli.add_flag("--wait-for-save-lock", o.waitForSaveLock,
               "When another run uses the save folder, wait for it to end instead of exiting");
  cli.add_flag("--sdk-fail", o.sdkFail,
               "The offline social SDK reports a failed start (F9 covers and uncovers the game)");
  cli.set_version_flag("--version", std::string(kGameName) + " " + Version(),
                       "Print the game's version and exit");
  // The file is optional, so an empty checkFile can't show whether the flag was given; the
  // option's count does that after the parse.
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
  // Returns a copy of `result` with the exit code set, so each failed test can end the function
  // with `return usage(...)`.
  auto usage = [&](const std::string& message) {
    std::cerr << "hopfill: " << message << "\n";
    result.exitCode = kExitUsage;
    return result;
  };
  // A flag that takes a value, followed by another flag or by nothing: the library would take
  // the next flag as the value (or the next argument after it as stray), so say what is missing.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // "--dump=out.json" carries its own value and needs no look at the next argument.
    if (arg.rfind("--", 0) != 0 || arg.find('=') != std::string::npos) continue;
    const CLI::Option* opt = cli.get_option_no_throw(arg);
    // An unknown name is left for the parse to report. A minimum of 0 means the flag may stand
    // alone, as `--check` may.
    if (opt == nullptr || opt->get_expected_min() == 0) continue;
    // Only a leading "--" counts as another flag, so "--dump -" passes and keeps its meaning of
    // standard output, while "--dump --headless" stops here.
    if (i + 1 >= argc || std::string(argv[i + 1]).rfind("--", 0) == 0) {
      return usage(arg + " needs a value");
    }
    ++i;
  }
  // The version and help exceptions derive from ParseError, so their handlers must come first;
  // otherwise `--help` would end as bad usage.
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
  if (!windowSize.empty()) {
    int w = 0, h = 0;
    char x = 0, rest = 0;
    // The last %c is there to catch trailing text: "540x960" converts three items, "540x960p" four
    // and "540x" two, and only three is accepted. The count is tested first, so the sizes are
    // compared only once both were read.
    if (std::sscanf(windowSize.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X') ||
        w < 64 || h < 64 || w > 16384 || h > 16384) {
      return usage("--window-size wants WIDTHxHEIGHT, each from 64 to 16384 (got \"" + windowSize +
                   "\")");
    }
    o.windowWidth = w;
    o.windowHeight = h;
  }
  // An empty text counts as the flag not given, here and for the numbers below.
  if (!frames.empty() && !ReadWhole(frames, 0, kMaxInt64, o.frames)) {
    return usage("--frames must be a whole number of frames, 0 or more (not \"" + frames + "\")");
  }
  if (!seconds.empty() && !ReadSeconds(seconds, true, o.seconds)) {
    return usage("--seconds must be a number of seconds, 0 or more (not \"" + seconds + "\")");
  }
  if (std::optional<double> d; !dtText.empty()) {
    // Zero is refused here, unlike for `--seconds`: a frame must take some time.
    if (!ReadSeconds(dtText, false, d)) {
      return usage("--dt must be a number of seconds above 0 (not \"" + dtText + "\")");
    }
    o.dt = *d;
  }
  if (std::optional<std::int64_t> n; !dumpEvery.empty()) {
    if (!ReadWhole(dumpEvery, 1, kMaxInt64, n)) {
      return usage("--dump-every must be a whole number of frames, 1 or more (not \"" +
                   dumpEvery + "\")");
    }
    o.dumpEvery = *n;
  }
  if (std::optional<std::int64_t> n; !level.empty()) {
    // These bounds make the narrowing cast below lossless.
    if (!ReadWhole(level, std::numeric_limits<std::int32_t>::min(),
                   std::numeric_limits<std::int32_t>::max(), n)) {
      return usage("--level must be a whole number (not \"" + level + "\")");
    }
    o.level = static_cast<std::int32_t>(*n);
  }
  if (std::optional<std::int64_t> n; !sceneIndex.empty()) {
    if (!ReadWhole(sceneIndex, 0, std::numeric_limits<int>::max(), n)) {
      return usage("--scene-index must be a whole number, 0 or more (not \"" + sceneIndex + "\")");
    }
    o.sceneIndex = static_cast<int>(*n);
  }
  // Read apart from ReadWhole because a seed may use all 64 bits, up to 18446744073709551615,
  // twice what a signed value holds. An unsigned from_chars takes no minus sign, so "-1" is
  // refused.
  if (!seed.empty()) {
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(seed.data(), seed.data() + seed.size(), v);
    if (ec != std::errc() || end != seed.data() + seed.size()) {
      return usage("--seed must be a whole number, 0 or more (not \"" + seed + "\")");
    }
    o.seed = v;
  }
  if (o.headless && !o.screenshot.empty()) {
    return usage("--screenshot needs a window: it cannot be used with --headless");
  }
  // `frames` and `seconds` are tested for being given, not for being above 0, so "--frames 0" is a
  // valid end. A check plays nothing and needs none.
  if (o.headless && !o.check && !o.frames && !o.seconds && o.input.empty()) {
    return usage("--headless needs --frames, --seconds or --input to know when to stop");
  }
  // A given `--dump-every` is at least 1, so 0 here can only be the default.
  if (o.dumpEvery > 0 && o.dump.empty()) return usage("--dump-every needs --dump FILE");
  return result;
}

}  // namespace hopfill::app
