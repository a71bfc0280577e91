/*
 * Delays calls through a routine on the game manager, wraps text in rich-text tags and funnels log
 * lines into one sink. Each log helper picks a write function and a prefix and hands both to
 * DoLog, so DoLog alone decides whether a line is written.
 */
#include "game/util/vask_utility.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/routine/routine.hpp"
#include "game/flow/game_manager.hpp"

namespace hopfill::VaskUtility {

namespace {

using LogMethod = void (*)(std::string_view text, const engine::Object* context);

void InfoLog(std::string_view text, const engine::Object*) {
  engine::Log::Write(engine::LogLevel::Info, text);
}
void ErrorLog(std::string_view text, const engine::Object*) {
  engine::Log::Write(engine::LogLevel::Error, text);
}

// The one sink of the log helpers. It writes nothing: the helpers are kept silent in this game
// (see the header). A build that wants their lines calls method(prefix + msg, obj) here.
void DoLog([[maybe_unused]] LogMethod method, [[maybe_unused]] std::string_view prefix,
           [[maybe_unused]] const engine::Object* obj, [[maybe_unused]] std::string_view msg) {}

// Built on the first call and kept until the program ends, so the returned reference stays valid
// for callers.
const std::string& SuccessPrefix() {
  static const std::string prefix = Color("\u2665 \u2665 ", "green");
  return prefix;
}

const std::string& ErrorPrefix() {
  static const std::string prefix = Color("\u2049 ", "red");
  return prefix;
}

// The action is taken by value so that it lives in the coroutine's own frame; a reference could
// dangle once FunctionDelayer has returned.
engine::Routine CallAfter(std::function<void()> action, float seconds) {
  co_await engine::WaitForSeconds{seconds};
  action();
}

}  // namespace

void FunctionDelayer(std::function<void()> funtionToDelay, float delayDuration) {
  GameManager* host = GameManager::instance.Get();
  // An empty function is dropped here because calling it after the wait would throw
  // std::bad_function_call.
  if (!host || !funtionToDelay) return;
  host->StartRoutine(CallAfter(std::move(funtionToDelay), delayDuration));
}

std::string Color(std::string_view myString, std::string_view color) {
  std::string out;
  // The 17 covers the fixed text: 7 for "<color=", 2 for "> " and 8 for "</color>". Wrapping
  // "Vask" in "yellow" thus needs 4 + 6 + 17 = 27 characters.
  out.reserve(myString.size() + color.size() + 17);
  out.append("<color=").append(color).append("> ").append(myString).append("</color>");
  return out;
}

std::string Bold(std::string_view myString) {
  std::string out("<b>");
  out.append(myString).append("</b>");
  return out;
}

std::string Italic(std::string_view myString) {
  std::string out("<i>");
  out.append(myString).append("</i>");
  return out;
}

void Log(const engine::Object* myObj, std::string_view msg) { DoLog(&InfoLog, "", myObj, msg); }

void LogSuccess(const engine::Object* myObj, std::string_view msg) {
  DoLog(&InfoLog, SuccessPrefix(), myObj, msg);
}

void LogError(const engine::Object* myObj, std::string_view msg) {
  DoLog(&ErrorLog, ErrorPrefix(), myObj, msg);
}

}  // namespace hopfill::VaskUtility
