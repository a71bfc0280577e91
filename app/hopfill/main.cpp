// The game's executable.
//
//   hopfill                                  a window, the scene list from index 0
//   hopfill --headless --frames 600 --input run.txt --dump state.json
//
// Exit status: 0 success, 1 a platform failure (no window, a file not written), 2 bad usage,
// 3 bad data (a data file refused: the message names the file, where and what was expected),
// 4 a headless run in which a hook or a routine failed (after its dump is written).
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "app/hopfill/check_command.hpp"
#include "app/hopfill/options.hpp"
#include "app/hopfill/run_files.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input_recorder.hpp"
#include "engine/input/input_script.hpp"
#include "engine/input/input_state.hpp"
#include "engine/data/data_loader.hpp"
#include "engine/data/live_edit.hpp"
#include "engine/io/paths.hpp"
#include "engine/io/replacing_file.hpp"
#include "engine/io/settings.hpp"
#include "engine/data/state_dump.hpp"
#include "engine/sdk/social_sdk.hpp"
#include "game/game_types.hpp"
#include "game/movers/route_write_back.hpp"
#include "game/save/pass_phrase.hpp"
#include "game/save/save_folder_lock.hpp"
#include "game/save/saveable.hpp"
#include "game/ui/controls_hint.hpp"
#include "game/util/version.hpp"
#ifdef HOPFILL_HAS_WINDOW
#include "engine/render/frame_loop.hpp"
#include "engine/render/frame_pacer.hpp"
#include "engine/render/scene_renderer.hpp"
#include "engine/render/window.hpp"
#endif
#ifdef HOPFILL_HAS_INSPECTOR
#include "engine/inspector/window_inspector.hpp"
#endif
#ifdef HOPFILL_HAS_AUDIO
#include "engine/audio/audio.hpp"
#include "engine/audio/mixer/mixer_backend.hpp"
#include "game/audio/game_sounds.hpp"
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace fs = std::filesystem;
using hopfill::app::Options;

namespace {

// The shortest frame time a window run steps with (1000 fps): data/prefabs/player.json's
// moveSpeed is authored against it.
constexpr double kMinFrameSeconds = 1.0 / 1000.0;

// The scene file as the loader names it: relative to the data folder, which it must lie in.
std::optional<std::string> SceneInData(const std::string& scene, const std::string& dataDir) {
  std::error_code ec;
  if (fs::exists(scene, ec)) {
    const fs::path rel = fs::relative(fs::weakly_canonical(scene, ec), fs::weakly_canonical(dataDir, ec), ec);
    if (ec || rel.empty() || *rel.begin() == "..") return std::nullopt;
    return rel.generic_string();
  }
  if (engine::DataLoader::SafeRelativePath(scene)) return scene;
  return std::nullopt;
}

class Game {
 public:
  explicit Game(Options options) : o_(std::move(options)) {}

  int Run() {
    if (!o_.dataDir.empty()) engine::Paths::SetDataDir(o_.dataDir);
    if (!o_.saveDir.empty()) engine::Paths::SetPersistentDataDir(o_.saveDir);
    if (!o_.configDir.empty()) engine::Paths::SetConfigDir(o_.configDir);
    // The terminal is the player's: warnings and errors only, unless asked. Every line still goes
    // to --log and the dump.
    engine::Log::SetStderrLevel(o_.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
    const std::string dataDir = engine::Paths::DataDir();
    std::error_code ec;
    if (!fs::is_directory(dataDir, ec)) {
      std::cerr << "hopfill: the data folder " << dataDir << " does not exist\n";
      return hopfill::app::kExitUsage;
    }
    if (o_.check) {
      if (!o_.logFile.empty() && !engine::Log::SetFile(o_.logFile)) {
        std::cerr << "hopfill: the log file " << o_.logFile << " cannot be opened\n";
        return hopfill::app::kExitUsage;
      }
      return hopfill::app::RunLevelCheck(dataDir, o_.checkFile);
    }

    if (o_.seed) engine_.Random().Seed(*o_.seed);
#ifdef __EMSCRIPTEN__
    // A phone's page is told about swipes before the first finger lands; a script's input is
    // the script's, whatever the page runs on, so it plays as the native game plays it.
    if (o_.input.empty()) {
      hopfill::ControlsHint::SetTouchScreen(
          EM_ASM_INT({ return window.matchMedia('(pointer: coarse)').matches ? 1 : 0; }) != 0);
    }
#endif
    engine::sdk::UseOfflineSdk(engine_, {.failStart = o_.sdkFail});
    hopfill::RegisterGameTypes(registry_);
    loader_ = std::make_unique<engine::DataLoader>(engine_, registry_, dataDir);
    // Recorded routes go back into their scene file; the designer's terminal hears of each one
    // (with --verbose the log's own line is there already).
    hopfill::InstallRouteWriteBack(*loader_, [verbose = o_.verbose](const std::string& line) {
      if (!verbose) std::cout << "hopfill: " << line << "\n" << std::flush;
    });

    // Every save file is keyed by the pass phrase setting: a bad one stops the start here, with
    // its message, rather than at the first asset that loads.
    try {
      (void)hopfill::Saveable::Password();
    } catch (const hopfill::PassPhraseError& e) {
      std::cerr << "hopfill: " << e.what() << "\n";
      return hopfill::app::kExitBadData;
    }

    // The save folder is this run's until it ends: the assets load their saves just below.
    saveLock_.emplace(hopfill::SaveFolderLock::Acquire(
        engine::Paths::PersistentDataDir(), o_.waitForSaveLock ? hopfill::SaveFolderLock::kForever
                                                               : std::chrono::milliseconds(0)));
    if (saveLock_->Busy()) {
      std::cerr << "hopfill: the save folder " << saveLock_->Folder()
                << " is in use by another game or hopfill-save (--wait-for-save-lock waits)\n";
      return hopfill::app::kExitFailure;
    }

    std::optional<engine::SceneEntry> single;
    try {
      loader_->LoadAllAssets();
      if (fs::exists(fs::path(dataDir) / "scenes.json") || o_.scene.empty()) {
        loader_->InstallSceneList();
      }
      if (!o_.scene.empty()) {
        const auto rel = SceneInData(o_.scene, dataDir);
        if (!rel) {
          std::cerr << "hopfill: --scene " << o_.scene << " is not a file inside the data folder "
                    << dataDir << "\n";
          return hopfill::app::kExitUsage;
        }
        single = loader_->LoadSceneFile(*rel);
      }
    } catch (const engine::DataFileError& e) {
      std::cerr << "hopfill: " << e.what() << "\n";
      return hopfill::app::kExitBadData;
    }
    const int first = o_.sceneIndex.value_or(0);
    if (!single && first >= engine_.SceneCount()) {
      std::cerr << "hopfill: --scene-index " << first << " is outside the scene list ("
                << engine_.SceneCount() << " scenes)\n";
      return hopfill::app::kExitUsage;
    }
    // What the run reads is known now, and nothing of it has been written yet.
    if (const int code = hopfill::app::PrepareRunFiles(o_, *loader_); code != hopfill::app::kExitOk) {
      return code;
    }

    if (o_.level) {
      engine::Settings::SetInt("CurrentLevel", *o_.level);
      if (!engine::Settings::Save()) return hopfill::app::kExitFailure;
    }
    if (o_.watch) {
      editor_ = std::make_unique<engine::LiveEditor>(*loader_);
      editor_->Install();
    }
    if (const int code = SetUpInput(); code != hopfill::app::kExitOk) return code;

    if (single) {
      engine_.LoadSceneNow(*single);
    } else {
      engine_.LoadSceneNow(first);
    }
    if (o_.headless) return End(RunHeadless());
    return RunWindow();
  }

  /// The run's end: the engine hears of the quit, then the dump is written; a log that could not
  /// be written fails the run last.
  int End(int code) { return hopfill::app::ReportLogFailure(o_, EndRun(code)); }

  int EndRun(int code) {
    engine_.NotifyQuit();
    // The settings changed at quit (and any change a failed write left) are written now.
    (void)engine::Settings::SaveChanges();
    if (code != hopfill::app::kExitOk) return code;
    const int finished = Finish();
    // A recorded route that could not go back into its scene file was kept in a recovery file
    // (the error line says where); the run still failed at what it was asked to do.
    if (finished == hopfill::app::kExitOk && hopfill::FailedRouteWriteBacks() > 0) {
      return hopfill::app::kExitFailure;
    }
    // The run went on past the failure; a replay in CI must still notice it.
    if (finished == hopfill::app::kExitOk && o_.headless && engine_.HookFailures() > 0) {
      std::cerr << "hopfill: " << engine_.HookFailures() << " hook or routine failures in this run\n";
      return hopfill::app::kExitHookFailed;
    }
    return finished;
  }

#ifdef __EMSCRIPTEN__
  /// The state dump as the headless game writes it, for the page (its tests).
  [[nodiscard]] std::string DumpText() const { return Dump().dump(2) + "\n"; }

  /// The page's own reasons to stand game time (see web/page.js): hidden, turned sideways.
  void HoldGameTime(int reason, bool held) {
    static constexpr const char* kReasons[] = {"the page is hidden", "the rotate note is shown"};
    if (reason < 0 || reason >= 2) return;
    if (held) {
      engine_.Time().Hold(kReasons[reason]);
    } else {
      engine_.Time().Release(kReasons[reason]);
    }
  }
#endif

 private:
  // A script to play (a missing file is bad usage, a wrong one bad data); a recorder around the
  // run's source when asked. The window's live source is added when the window opens.
  int SetUpInput() {
    if (!o_.input.empty()) {
      std::error_code ec;
      // Missing is bad usage; anything there that is not a file is refused by the reader as
      // what it is (a pipe, a folder), like any other wrong script.
      if (!fs::exists(o_.input, ec)) {
        std::cerr << "hopfill: the input file " << o_.input << " does not exist\n";
        return hopfill::app::kExitUsage;
      }
      try {
        auto script = std::make_unique<engine::ScriptedInput>(engine::LoadInputScript(o_.input));
        scriptEnd_ = script->LastFrame();
        script_ = script.get();
        source_ = std::move(script);
      } catch (const engine::InputScriptError& e) {
        std::cerr << "hopfill: " << e.what() << "\n";
        return hopfill::app::kExitBadData;
      }
    }
    return hopfill::app::kExitOk;
  }

  // Hands the run's input to the engine: the script or the window, inside a recorder when
  // asked.
  void UseInput(std::unique_ptr<engine::InputSource> source) {
    if (!o_.record.empty()) {
      auto recorder = std::make_unique<engine::InputRecorder>(std::move(source));
      recorder_ = recorder.get();
      source = std::move(recorder);
    }
    engine_.SetInputSource(std::move(source));
  }

  bool StopRecording() {
    if (!recorder_) return true;
    const bool ok = recorder_->Save(o_.record);
    if (!ok) std::cerr << "hopfill: the recording " << o_.record << " cannot be written\n";
    return ok;
  }

  [[nodiscard]] bool Done() {
    if (engine_.QuitRequested()) return true;
    if (o_.frames && engine_.Time().Frames() >= *o_.frames) return true;
    // A script with no other limit ends the run with its last frame.
    if (!o_.frames && !o_.seconds && scriptEnd_ && engine_.Time().Frames() >= *scriptEnd_) {
      return true;
    }
    // Seconds of frames, not of game time: game time stands before the first press (and while
    // the social SDK covers the game), and a run with a limit must still end.
    if (o_.seconds && engine_.Time().RealTime() >= *o_.seconds) return true;
    return false;
  }

  // After every frame: the stored settings that changed are written (a crash, a closed tab or a
  // killed run keeps the level reached); Escape (a phone's back button) ends the run the way
  // closing the window does, so the saves and the write-backs of the quit still happen; a dump
  // line when one is due.
  bool AfterFrame() {
    (void)engine::Settings::SaveChanges();  // a failure has said why, once; the game goes on
    if (engine::Input::GetKeyDown(engine::Key::Escape)) engine_.RequestQuit();
    if (o_.dumpEvery > 0 && engine_.Time().Frames() % o_.dumpEvery == 0) {
      if (!WriteDumpLine()) return false;
      lastLineFrame_ = engine_.Time().Frames();
    }
    return true;
  }

  // The frame time of the next frame: the script's own step when it carries one (a recording
  // does), so a replay steps exactly as the recorded run; else `otherwise`. A recording notes it.
  double NextFrameTime(double otherwise) {
    double dt = otherwise;
    if (script_) {
      if (const auto step = script_->TimeStepOf(engine_.Time().Frames() + 1)) dt = *step;
    }
    if (recorder_) recorder_->SetTimeStep(dt);
    return dt;
  }

  int RunHeadless() {
    UseInput(std::move(source_));
    while (!Done()) {
      engine_.Step(NextFrameTime(o_.dt));
      if (!AfterFrame()) return hopfill::app::kExitFailure;
    }
    return StopRecording() ? hopfill::app::kExitOk : hopfill::app::kExitFailure;
  }

  // The window's run: the frames come from the platform's frame loop, which in the browser
  // returns before they do, so what the frames use lives in members and End runs from the
  // loop's last step.
  int RunWindow() {
#ifdef HOPFILL_HAS_WINDOW
    try {
      engine::render::WindowConfig config;
      config.title = std::string(hopfill::kGameName) + " " + hopfill::Version();
      config.width = o_.windowWidth;
      config.height = o_.windowHeight;
      window_ = std::make_unique<engine::render::Window>(config);
      window_->Open();
      pacer_ = std::make_unique<engine::render::FramePacer>(engine::render::FramePacer::Config{
          window_->VsyncActive(), double(window_->RefreshRate()), 60});
      renderer_ = std::make_unique<engine::render::SceneRenderer>(*window_);
#ifdef HOPFILL_HAS_AUDIO
      // Only a run with a window is heard; one without a device plays on silently.
      engine_.Extension<engine::audio::Audio>().SetBackend(engine::audio::OpenMixer());
      hopfill::InstallGameSounds(engine_);
#endif
#ifdef HOPFILL_HAS_INSPECTOR
      inspector_ = std::make_unique<engine::inspector::WindowInspector>(*window_, engine_, *loader_);
#endif
      // A script replaces the window's input, but the window's own events (close) still count.
      scripted_ = source_ != nullptr;
      if (!scripted_) source_ = std::make_unique<engine::render::LiveInput>(*window_);
      UseInput(std::move(source_));
    } catch (const engine::render::WindowError& e) {
      std::cerr << "hopfill: " << e.what() << "\n";
      return End(hopfill::app::kExitFailure);
    }
    last_ = std::chrono::steady_clock::now();
    engine::render::RunFrameLoop([this] { return WindowFrame(windowCode_); }, [this] {
      windowCode_ = End(EndWindow(windowCode_));
#ifdef __EMSCRIPTEN__
      // The page learns that a run with an end (a script, --frames) is over, and how.
      EM_ASM({ if (Module.hopfillExited) Module.hopfillExited($0); }, windowCode_);
#endif
    });
    // In the browser the frames have not run yet: the page hears the exit status later.
    return windowCode_;
#else
    std::cerr << "hopfill: this build has no window; run with --headless\n";
    return End(hopfill::app::kExitFailure);
#endif
  }

#ifdef HOPFILL_HAS_WINDOW
  // One displayed frame; false once the run is over (`code` then says how it went).
  bool WindowFrame(int& code) {
    if (Done() || window_->CloseRequested()) return false;
    try {
      const auto now = std::chrono::steady_clock::now();
      // A measured frame, held to a sane range so a stall does not become one huge step. Vsync
      // or the pacer's cap keep real frames well above the floor, which the player's authored
      // moveSpeed relies on to land every step on its tile.
      double dt = std::chrono::duration<double>(now - last_).count();
      last_ = now;
      if (o_.dtGiven) dt = o_.dt;
      if (scripted_) window_->PumpEvents();
      dt = std::clamp(dt, kMinFrameSeconds, 0.1);
      engine_.Step(NextFrameTime(dt));
      // A context the browser took away draws nothing until it is given back, and the one given
      // back holds none of the renderer's GL objects: the renderer is made again in it.
      if (!window_->FrameContextLost()) {
        if (!renderer_->ContextAlive()) {
          renderer_.reset();
          renderer_ = std::make_unique<engine::render::SceneRenderer>(*window_);
          engine::Log::Info("The drawing context was given back: the renderer is made again");
        }
        // A scene that became active at the end of this frame is not drawn before it has started.
        (void)engine::render::PresentFrame(engine_, *renderer_, *window_);
      }
    } catch (const engine::render::WindowError& e) {
      std::cerr << "hopfill: " << e.what() << "\n";
      code = hopfill::app::kExitFailure;
      return false;
    }
    if (!AfterFrame()) {
      code = hopfill::app::kExitFailure;
      return false;
    }
#ifndef __EMSCRIPTEN__
    // The browser paces its animation frames itself; a desktop without vsync sleeps to the cap.
    std::this_thread::sleep_until(pacer_->FrameEnded(std::chrono::steady_clock::now()));
#endif
    return true;
  }

  int EndWindow(int code) {
#ifdef HOPFILL_HAS_AUDIO
    // The device closes while SDL, which the window holds, is still up.
    engine_.Extension<engine::audio::Audio>().SetBackend(nullptr);
#endif
    if (code != hopfill::app::kExitOk) return code;
    try {
      if (!o_.screenshot.empty()) window_->SaveScreenshot(o_.screenshot);
    } catch (const engine::render::WindowError& e) {
      std::cerr << "hopfill: " << e.what() << "\n";
      return hopfill::app::kExitFailure;
    }
    if (!StopRecording()) return hopfill::app::kExitFailure;
    recorder_ = nullptr;
    engine_.SetInputSource(nullptr);  // it may refer to the window
    script_ = nullptr;
    return hopfill::app::kExitOk;
  }
#endif

  [[nodiscard]] engine::Json Dump() const {
    return engine::StateDump(engine_, registry_, &loader_->WriteResolver(), engine::Settings::All());
  }

  // A line of --dump-every. A file is replaced whole at the end, as --dump replaces it, so a
  // failure on the way (a full disk) leaves the previous one; "-", a device or a pipe gets each
  // line as it comes. A failure is said once, and ends the run.
  bool WriteDumpLine() {
    std::string error;
    if ((!dumpLines_.IsOpen() && !dumpLines_.Open(o_.dump, error, 0644)) ||
        !dumpLines_.Write(Dump().dump() + "\n", error)) {
      std::cerr << "hopfill: the dump cannot be written: " << error << "\n";
      return false;
    }
    return true;
  }

  int Finish() {
    if (o_.dump.empty()) return hopfill::app::kExitOk;
    if (o_.dumpEvery > 0) {
      if (lastLineFrame_ != engine_.Time().Frames() && !WriteDumpLine()) {
        return hopfill::app::kExitFailure;
      }
      if (std::string error; !dumpLines_.Commit(error)) {
        std::cerr << "hopfill: the dump cannot be written: " << error << "\n";
        return hopfill::app::kExitFailure;
      }
      return hopfill::app::kExitOk;
    }
    std::string error;
    if (!engine::WriteFileAtomically(o_.dump, Dump().dump(2) + "\n", error, 0644)) {
      std::cerr << "hopfill: the dump cannot be written: " << error << "\n";
      return hopfill::app::kExitFailure;
    }
    return hopfill::app::kExitOk;
  }

  Options o_;
  // Released last, once nothing of the run can save any more.
  std::optional<hopfill::SaveFolderLock> saveLock_;
  // The registry and the loader outlive the engine: components may still save through the
  // loader (a recorded route) while the engine destroys them.
  engine::TypeRegistry registry_;
  std::unique_ptr<engine::DataLoader> loader_;
  engine::Engine engine_;
  std::unique_ptr<engine::LiveEditor> editor_;
#ifdef HOPFILL_HAS_WINDOW
  // After the engine: destroyed first, while the engine's objects still exist.
  std::unique_ptr<engine::render::Window> window_;
  std::unique_ptr<engine::render::FramePacer> pacer_;
  std::unique_ptr<engine::render::SceneRenderer> renderer_;
#ifdef HOPFILL_HAS_INSPECTOR
  // After the window: it hooks the window's events and overlay, so it goes first.
  std::unique_ptr<engine::inspector::WindowInspector> inspector_;
#endif
  bool scripted_ = false;
  int windowCode_ = hopfill::app::kExitOk;
  std::chrono::steady_clock::time_point last_;
#endif
  std::unique_ptr<engine::InputSource> source_;
  engine::InputRecorder* recorder_ = nullptr;
  std::optional<std::int64_t> scriptEnd_;
  const engine::ScriptedInput* script_ = nullptr;  // owned by the engine once the run starts
  engine::ReplacingFile dumpLines_;
  std::int64_t lastLineFrame_ = -1;
};

}  // namespace

#ifdef __EMSCRIPTEN__
namespace {
// The page's game: its frames run after main() returns, so it is never destroyed.
Game* theGame = nullptr;
}  // namespace

/// Stands game time while `held` for one of the page's reasons (0 hidden, 1 the rotate note).
extern "C" EMSCRIPTEN_KEEPALIVE void hopfill_hold_game_time(int reason, int held) {
  if (theGame) theGame->HoldGameTime(reason, held != 0);
}

/// The game's state dump for the page, valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* hopfill_state_dump() {
  static std::string text;
  text = theGame ? theGame->DumpText() : std::string("null");
  return text.c_str();
}
#endif

int main(int argc, char** argv) {
  // Past a file-size limit a write fails and is reported like a full disk, rather than the signal
  // ending the run.
  std::signal(SIGXFSZ, SIG_IGN);
  auto parsed = hopfill::app::ParseOptions(argc, argv);
  if (parsed.exitCode) return *parsed.exitCode;
#ifdef __EMSCRIPTEN__
  // Live editing watches files on disk; the browser has none that change.
  parsed.options.watch = false;
  theGame = new Game(std::move(parsed.options));
  return theGame->Run();
#else
  Game game(std::move(parsed.options));
  return game.Run();
#endif
}
