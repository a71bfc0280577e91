#pragma once
// Small services for the rest of the game: a delayed call, rich-text wrappers for log and UI text,
// and log helpers. (The input wrappers and the cached camera live in vask_utility_input.hpp.)
//
// The log helpers are silent on purpose: Log, LogSuccess and LogError hand their line to one
// sink that writes nothing, so debug calls can stay in shipped code at no cost to the log. Use
// engine::Log for a line that must be written.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {
class Object;
}

namespace hopfill::VaskUtility {

/// Calls `funtionToDelay` once, `delayDuration` seconds of game time from now, on a routine of
/// the registered game state (GameManager::instance). With no live game state the call is
/// dropped without an error; a call still waiting when the game state's scene ends never runs.
void FunctionDelayer(std::function<void()> funtionToDelay, float delayDuration);

/// "<color=" + color + "> " + myString + "</color>"; nothing is escaped.
[[nodiscard]] std::string Color(std::string_view myString, std::string_view color);
/// "<b>" + myString + "</b>".
[[nodiscard]] std::string Bold(std::string_view myString);
/// "<i>" + myString + "</i>".
[[nodiscard]] std::string Italic(std::string_view myString);

// `myObj` is the context object (may be null); the message is a text.
void Log(const engine::Object* myObj, std::string_view msg);
void LogSuccess(const engine::Object* myObj, std::string_view msg);
void LogError(const engine::Object* myObj, std::string_view msg);

/// A message that is not a text: anything fmt can format.
template <typename T>
concept NonTextMessage = !std::is_convertible_v<const T&, std::string_view>;

template <NonTextMessage T>
void Log(const engine::Object* myObj, const T& msg) {
  Log(myObj, std::string_view(fmt::format("{}", msg)));
}
template <NonTextMessage T>
void LogSuccess(const engine::Object* myObj, const T& msg) {
  LogSuccess(myObj, std::string_view(fmt::format("{}", msg)));
}
template <NonTextMessage T>
void LogError(const engine::Object* myObj, const T& msg) {
  LogError(myObj, std::string_view(fmt::format("{}", msg)));
}

}  // namespace hopfill::VaskUtility
