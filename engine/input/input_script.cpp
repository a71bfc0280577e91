/*
 * Turns JSON text into an InputScript, turns an InputScript back into JSON text, and plays one
 * onto an InputState. LoadInputScript reads a file and hands its text to ParseInputScript, which
 * parses the JSON and lets Reader check and convert it piece by piece; whatever Reader refuses is
 * thrown as an InputScriptError. Reader accepts only strictly increasing frame numbers, and both
 * TimeStepOf and ScriptedInput::Poll need that order for their binary search. InputScriptToJson
 * leaves out a frame's empty fields, which parsing fills with the same defaults. Poll looks up the
 * frame asked for and passes it to ApplyScriptFrame, which makes the state calls in a fixed order.
 */
#include "engine/input/input_script.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#ifdef __EMSCRIPTEN__
#include <fmt/format.h>
#endif
#include <set>

#include "engine/data/json_reader.hpp"

namespace engine {
namespace {

using nlohmann::json;

template <typename T>
bool Contains(const std::vector<T>& v, const T& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

/// Walks a parsed script, keeping the text so every refusal can say where it is.
class Reader {
 public:
  Reader(std::string_view text, const std::string& file) : text_(text), file_(file) {}

  // Looks the pointer up in the text only now, so a script that parses pays nothing for positions.
  // When the lookup finds nothing, the message still has the file and the pointer, with the root's
  // empty pointer shown as "/". Being noreturn, it lets callers use a value straight after the
  // check that guards it.
  [[noreturn]] void Fail(const std::string& pointer, const std::string& what) const {
    std::string where = file_;
    if (auto loc = LocateJson(text_, pointer)) {
      where += ":" + std::to_string(loc->line) + ":" + std::to_string(loc->column);
    }
    throw InputScriptError(where + " (" + (pointer.empty() ? std::string("/") : pointer) +
                           "): " + what);
  }

  // Goes through json_pointer because a key comes from the file and may hold "/" or "~", which a
  // pointer must escape: "a/b" under "/mouse" becomes "/mouse/a~1b". An index needs no escaping,
  // so the overload below just appends it.
  static std::string Child(const std::string& pointer, const std::string& key) {
    return (json::json_pointer(pointer) / key).to_string();
  }
  static std::string Child(const std::string& pointer, std::size_t index) {
    return pointer + "/" + std::to_string(index);
  }

  void ExpectObject(const json& v, const std::string& at, const char* what) const {
    if (!v.is_object()) Fail(at, std::string("expected ") + what + ", found " + Describe(v));
  }

  /// Refuses members other than `allowed`: a misspelt field would otherwise be ignored.
  void OnlyFields(const json& obj, const std::string& at,
                  std::initializer_list<std::string_view> allowed) const {
    // Members come in name order, not file order, so of several unknown fields the first by name
    // is the one reported.
    for (const auto& [key, value] : obj.items()) {
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
        std::string list;
        for (std::string_view a : allowed) {
          if (!list.empty()) list += ", ";
          list += a;
        }
        Fail(Child(at, key), "unknown field \"" + key + "\" (expected one of: " + list + ")");
      }
    }
  }

  // Accepts only JSON integers within min and max, both included; 3.0 is refused because it parses
  // as a floating-point number. `max` must not be negative, since it is cast to unsigned for the
  // comparison.
  [[nodiscard]] std::int64_t Integer(const json& v, const std::string& at, std::int64_t min,
                                     std::int64_t max, const char* what) const {
    if (!v.is_number_integer())
      Fail(at, std::string("expected ") + what + ", found " + Describe(v));
    if (v.is_number_unsigned()) {
      const auto u = v.get<std::uint64_t>();
      // nlohmann reads every non-negative integer as unsigned, so the lower bound matters here too.
      if (u > static_cast<std::uint64_t>(max) || (min > 0 && u < static_cast<std::uint64_t>(min))) {
        Fail(at, OutOfRange(what, min, max));
      }
      // The value is at most `max` here, so the cast cannot overflow even for a number above the
      // int64 range: that one was refused just before.
      return static_cast<std::int64_t>(u);
    }
    // Parsed text gets here only with a negative number. With a min of 0, -3 is refused; a finger
    // id, whose min is the lowest int, may be -3.
    const auto i = v.get<std::int64_t>();
    if (i < min || i > max) Fail(at, OutOfRange(what, min, max));
    return i;
  }

  [[nodiscard]] float Float(const json& v, const std::string& at, const char* what) const {
    if (!v.is_number()) Fail(at, std::string("expected ") + what + ", found " + Describe(v));
    const double d = v.get<double>();
    // Converting a double beyond float's range to float is undefined, so refuse it here.
    if (!std::isfinite(d) ||
        std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
      Fail(at, "the number is too large");
    }
    return static_cast<float>(d);
  }

  // 0 and negative steps are refused, and the upper bound itself is allowed: 60 passes, 60.5 does
  // not. Used for the script's own "dt" and for a frame's, so both obey the same range.
  [[nodiscard]] double TimeStep(const json& v, const std::string& at) const {
    if (!v.is_number()) Fail(at, "expected a time step in seconds, found " + Describe(v));
    const double d = v.get<double>();
    if (!std::isfinite(d) || d <= 0 || d > kMaxScriptTimeStep) {
      Fail(at, "expected a time step in seconds, above 0 and at most " +
                   std::to_string(static_cast<int>(kMaxScriptTimeStep)));
    }
    return d;
  }

  [[nodiscard]] Vec2 Point(const json& v, const std::string& at, const char* what) const {
    // The size must be exactly two before the elements are read: indexing a const json array past
    // its end is undefined rather than an error.
    if (!v.is_array() || v.size() != 2) {
      Fail(at, std::string("expected ") + what + " as [x, y], found " + Describe(v));
    }
    return Vec2(Float(v[0], Child(at, 0), "a number"), Float(v[1], Child(at, 1), "a number"));
  }

  [[nodiscard]] std::pair<int, int> Screen(const json& v, const std::string& at) const {
    if (!v.is_array() || v.size() != 2) {
      Fail(at, "expected the screen size as [width, height], found " + Describe(v));
    }
    const auto w = Integer(v[0], Child(at, 0), 1, kMaxScriptScreenSide, "a width in pixels");
    const auto h = Integer(v[1], Child(at, 1), 1, kMaxScriptScreenSide, "a height in pixels");
    return {static_cast<int>(w), static_cast<int>(h)};
  }

  // Returns `v` itself, not a copy, so the result is valid only as long as the parsed document.
  [[nodiscard]] const json& Array(const json& v, const std::string& at, const char* what) const {
    if (!v.is_array()) Fail(at, std::string("expected ") + what + ", found " + Describe(v));
    return v;
  }

  // Keeps the order and any duplicates of the list. A repeated name does no harm later, because
  // pressing a key that is already held changes nothing. Names go through KeyFromName, which
  // ignores case, so "Space" and "space" are the same key.
  [[nodiscard]] std::vector<Key> Keys(const json& v, const std::string& at) const {
    std::vector<Key> out;
    const json& list = Array(v, at, "a list of key names");
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string el = Child(at, i);
      if (!list[i].is_string()) Fail(el, "expected a key name, found " + Describe(list[i]));
      const auto& name = list[i].get_ref<const std::string&>();
      const auto key = KeyFromName(name);
      if (!key) Fail(el, "unknown key \"" + name + "\"");
      out.push_back(*key);
    }
    return out;
  }

  [[nodiscard]] std::vector<int> Buttons(const json& v, const std::string& at) const {
    std::vector<int> out;
    const json& list = Array(v, at, "a list of mouse buttons");
    for (std::size_t i = 0; i < list.size(); ++i) {
      out.push_back(static_cast<int>(
          Integer(list[i], Child(at, i), 0, kMouseButtons - 1, "a mouse button (0, 1 or 2)")));
    }
    return out;
  }

  // Everything but "delta" is required. A missing delta stays unset rather than becoming 0,
  // because ApplyScriptFrame then works it out from the finger's last position.
  [[nodiscard]] ScriptTouch TouchEvent(const json& v, const std::string& at) const {
    ExpectObject(v, at, "a touch");
    OnlyFields(v, at, {"id", "phase", "position", "delta"});
    ScriptTouch t;
    t.id = static_cast<int>(Integer(Required(v, at, "id"), Child(at, "id"),
                                    std::numeric_limits<int>::min(),
                                    std::numeric_limits<int>::max(), "a finger id"));
    const json& phase = Required(v, at, "phase");
    if (!phase.is_string())
      Fail(Child(at, "phase"), "expected a touch phase, found " + Describe(phase));
    const auto p = TouchPhaseFromName(phase.get_ref<const std::string&>());
    if (!p) {
      Fail(Child(at, "phase"), "unknown touch phase \"" + phase.get<std::string>() +
                                   "\" (expected began, moved, stationary, ended or canceled)");
    }
    t.phase = *p;
    t.position = Point(Required(v, at, "position"), Child(at, "position"), "a position");
    if (v.contains("delta")) t.delta = Point(v["delta"], Child(at, "delta"), "a delta");
    return t;
  }

  // Uses find because operator[] on a const json object is undefined for a missing key. The error
  // points at the enclosing object, as the field itself has no place in the text. The reference
  // returned points into the document.
  [[nodiscard]] const json& Required(const json& obj, const std::string& at,
                                     const std::string& key) const {
    const auto it = obj.find(key);
    if (it == obj.end()) Fail(at, "missing field \"" + key + "\"");
    return *it;
  }

  [[nodiscard]] ScriptFrame Frame(const json& v, const std::string& at) const {
    ExpectObject(v, at, "a frame");
    OnlyFields(v, at,
               {"frame", "dt", "screen", "keys_down", "keys_up", "keys_held", "mouse", "touches"});
    ScriptFrame f;
    f.frame = Integer(Required(v, at, "frame"), Child(at, "frame"), 1, kMaxScriptFrame,
                      "a frame number");
    // Each optional field is tested with contains before it is indexed, for the same reason as in
    // Required; an absent one leaves the default of ScriptFrame.
    if (v.contains("dt")) f.timeStep = TimeStep(v["dt"], Child(at, "dt"));
    if (v.contains("screen")) f.screen = Screen(v["screen"], Child(at, "screen"));
    if (v.contains("keys_down")) f.keysDown = Keys(v["keys_down"], Child(at, "keys_down"));
    if (v.contains("keys_up")) f.keysUp = Keys(v["keys_up"], Child(at, "keys_up"));
    // Must come after keys_down and keys_up, which it is checked against. ApplyScriptFrame looks
    // at keysHeld only for keys in both lists, so any other entry would have no effect; it is
    // refused instead. With "a" in keys_down but not in keys_up, a held "a" fails at
    // /frames/0/keys_held/0 in the first listed frame.
    if (v.contains("keys_held")) {
      f.keysHeld = Keys(v["keys_held"], Child(at, "keys_held"));
      for (std::size_t i = 0; i < f.keysHeld.size(); ++i) {
        if (!Contains(f.keysDown, f.keysHeld[i]) || !Contains(f.keysUp, f.keysHeld[i])) {
          Fail(Child(Child(at, "keys_held"), i),
               "\"" + std::string(KeyName(f.keysHeld[i])) +
                   "\" is not in both keys_down and keys_up of this frame");
        }
      }
    }
    if (v.contains("mouse")) {
      const json& m = v["mouse"];
      const std::string mat = Child(at, "mouse");
      ExpectObject(m, mat, "the mouse's events");
      OnlyFields(m, mat, {"position", "down", "up", "held", "x_axis"});
      if (m.contains("position"))
        f.mousePosition = Point(m["position"], Child(mat, "position"), "a position");
      if (m.contains("down")) f.mouseDown = Buttons(m["down"], Child(mat, "down"));
      if (m.contains("up")) f.mouseUp = Buttons(m["up"], Child(mat, "up"));
      // The same rule as keys_held, so "down" and "up" have to be read first.
      if (m.contains("held")) {
        f.mouseHeld = Buttons(m["held"], Child(mat, "held"));
        for (std::size_t i = 0; i < f.mouseHeld.size(); ++i) {
          if (!Contains(f.mouseDown, f.mouseHeld[i]) || !Contains(f.mouseUp, f.mouseHeld[i])) {
            Fail(Child(Child(mat, "held"), i), "button " + std::to_string(f.mouseHeld[i]) +
                                                   " is not in both down and up of this frame");
          }
        }
      }
      if (m.contains("x_axis")) f.mouseX = Float(m["x_axis"], Child(mat, "x_axis"), "a number");
    }
    if (v.contains("touches")) {
      const std::string tat = Child(at, "touches");
      const json& list = Array(v["touches"], tat, "a list of touches");
      // Starts empty for each frame: one finger may have events in many frames, but only one event
      // in each.
      std::set<int> seen;
      for (std::size_t i = 0; i < list.size(); ++i) {
        ScriptTouch t = TouchEvent(list[i], Child(tat, i));
        // Two events for one finger in a frame: only the last would count.
        if (!seen.insert(t.id).second) {
          Fail(Child(tat, i), "finger " + std::to_string(t.id) + " appears twice in this frame");
        }
        f.touches.push_back(t);
      }
    }
    return f;
  }

  [[nodiscard]] InputScript Script(const json& doc) const {
    ExpectObject(doc, "", "an input script object");
    OnlyFields(doc, "", {"version", "screen", "dt", "end_frame", "frames"});
    // Takes the whole int64 range so that a version such as 0 or 7 reaches the "unsupported
    // version" message below instead of a range error.
    const auto version =
        Integer(Required(doc, "", "version"), "/version", std::numeric_limits<std::int64_t>::min(),
                std::numeric_limits<std::int64_t>::max(), "a version number");
    if (version != kInputScriptVersion) {
      Fail("/version", "unsupported version " + std::to_string(version) + " (this build reads " +
                           std::to_string(kInputScriptVersion) + ")");
    }
    InputScript s;
    if (doc.contains("dt")) s.timeStep = TimeStep(doc["dt"], "/dt");
    if (doc.contains("screen")) {
      // Fills both sides from the returned pair. Without a "screen" field the InputScript defaults
      // stay.
      std::tie(s.screenWidth, s.screenHeight) = Screen(doc["screen"], "/screen");
    }
    const json& frames = Array(Required(doc, "", "frames"), "/frames", "a list of frames");
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const std::string at = Child("/frames", i);
      ScriptFrame f = Frame(frames[i], at);
      // Compared before the push, so back() is still the previous frame. Equal numbers are refused
      // as well: 3 then 3 fails just like 5 then 3. The lookups by frame number depend on this
      // order.
      if (!s.frames.empty() && f.frame <= s.frames.back().frame) {
        Fail(Child(at, "frame"), "frame " + std::to_string(f.frame) +
                                     " does not come after frame " +
                                     std::to_string(s.frames.back().frame));
      }
      s.frames.push_back(std::move(f));
    }
    // Read after the frames because it is checked against the last one. Frames up to 3 with an end
    // of 10 are fine, the rest being frames without events; an end of 2 is refused. 0 is allowed
    // for a script that lists no frames.
    if (doc.contains("end_frame")) {
      s.endFrame = Integer(doc["end_frame"], "/end_frame", 0, kMaxScriptFrame, "a frame number");
      if (!s.frames.empty() && *s.endFrame < s.frames.back().frame) {
        Fail("/end_frame", "the end frame " + std::to_string(*s.endFrame) +
                               " comes before the last listed frame " +
                               std::to_string(s.frames.back().frame));
      }
    }
    return s;
  }

 private:
  // Names the kind of value found, for the "found ..." half of a message. An object is the only
  // kind parsed JSON can still be after the other tests.
  static std::string Describe(const json& v) {
    if (v.is_number_integer()) return "an integer";
    if (v.is_number_float()) return "a number with a fraction";
    if (v.is_string()) return "a text";
    if (v.is_boolean()) return "true or false";
    if (v.is_null()) return "null";
    if (v.is_array()) return "a list";
    return "an object";
  }
  // For a screen width this gives "expected a width in pixels, in 1 to 16384". A max at the very
  // top of int64 is no real limit to a reader, so it is worded "or more".
  static std::string OutOfRange(const char* what, std::int64_t min, std::int64_t max) {
    std::string s = std::string("expected ") + what + ", in " + std::to_string(min);
    s +=
        max == std::numeric_limits<std::int64_t>::max() ? " or more" : " to " + std::to_string(max);
    return s;
  }

  // Both members only borrow the caller's data, so the text and the file name must outlive the
  // Reader. ParseInputScript uses it as a temporary within one expression, while both are alive.
  std::string_view text_;
  const std::string& file_;
};

/// A float as JSON: its shortest decimal form when that reads back to the same float, so files
/// say 0.1 rather than 0.10000000149011612.
json FloatJson(float f) {
#ifdef __EMSCRIPTEN__
  // The web toolchain's libc++ has no float to_chars; fmt's shortest form reads back to the
  // same value.
  const double shortest = std::strtod(fmt::format("{}", f).c_str(), nullptr);
  // The decimal text is read as a double on purpose: 0.1f gives the text 0.1, then the double 0.1,
  // which the JSON writer prints as 0.1. The comparison proves that narrowing it again gives back
  // the same float.
  if (static_cast<float>(shortest) == f) return shortest;
#else
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, f);
  if (res.ec == std::errc()) {
    // to_chars writes no terminating zero, and strtod needs one, hence the string.
    const double shortest = std::strtod(std::string(buf, res.ptr).c_str(), nullptr);
    if (static_cast<float>(shortest) == f) return shortest;
  }
#endif
  // Reached when the short form is not available or does not read back. Widening a float to double
  // is exact, so this keeps the value and only costs digits.
  return static_cast<double>(f);
}

json PointJson(const Vec2& p) { return json::array({FloatJson(p.x), FloatJson(p.y)}); }

json KeysJson(const std::vector<Key>& keys) {
  json out = json::array();
  for (Key k : keys) out.push_back(std::string(KeyName(k)));
  return out;
}

// Writes the fields that Reader::Frame reads, skipping empty ones, so a frame with only a key
// press stays as short as {"frame":3,"keys_down":["a"]}. A field added to ScriptFrame has to be
// added here, in Reader::Frame with its list of allowed names, and in ScriptFrame::Empty.
json FrameJson(const ScriptFrame& f) {
  json out = json::object();
  out["frame"] = f.frame;
  if (f.timeStep) out["dt"] = *f.timeStep;
  if (f.screen) out["screen"] = json::array({f.screen->first, f.screen->second});
  if (!f.keysDown.empty()) out["keys_down"] = KeysJson(f.keysDown);
  if (!f.keysUp.empty()) out["keys_up"] = KeysJson(f.keysUp);
  if (!f.keysHeld.empty()) out["keys_held"] = KeysJson(f.keysHeld);
  json mouse = json::object();
  if (f.mousePosition) mouse["position"] = PointJson(*f.mousePosition);
  if (!f.mouseDown.empty()) mouse["down"] = f.mouseDown;
  if (!f.mouseUp.empty()) mouse["up"] = f.mouseUp;
  if (!f.mouseHeld.empty()) mouse["held"] = f.mouseHeld;
  if (f.mouseX != 0.0f) mouse["x_axis"] = FloatJson(f.mouseX);
  // Left out when none of its fields was set, so a frame without mouse events has no empty "mouse"
  // object.
  if (!mouse.empty()) out["mouse"] = std::move(mouse);
  if (!f.touches.empty()) {
    json touches = json::array();
    for (const ScriptTouch& t : f.touches) {
      json tj = json::object();
      tj["id"] = t.id;
      tj["phase"] = std::string(TouchPhaseName(t.phase));
      tj["position"] = PointJson(t.position);
      // Written only when set: a written 0 would read back as a given delta and stop
      // ApplyScriptFrame from deriving one.
      if (t.delta) tj["delta"] = PointJson(*t.delta);
      touches.push_back(std::move(tj));
    }
    out["touches"] = std::move(touches);
  }
  return out;
}

}  // namespace

// The frame number does not count, but a time step of its own does: a frame with only a timeStep
// is not empty.
bool ScriptFrame::Empty() const {
  return !screen && keysDown.empty() && keysUp.empty() && keysHeld.empty() && !mousePosition &&
         mouseDown.empty() && mouseUp.empty() && mouseHeld.empty() && mouseX == 0.0f &&
         touches.empty() && !timeStep;
}

// Binary search for the first listed frame not before `frame`. With frames 3 and 7 listed, a
// script step of 0.02 and 0.05 on frame 3, asking for 3 gives 0.05. Asking for 5 lands on 7, which
// is not a match, so it gives 0.02.
std::optional<double> InputScript::TimeStepOf(std::int64_t frame) const {
  const auto it = std::lower_bound(frames.begin(), frames.end(), frame,
                                   [](const ScriptFrame& f, std::int64_t n) { return f.frame < n; });
  if (it != frames.end() && it->frame == frame && it->timeStep) return it->timeStep;
  return timeStep;
}

std::int64_t InputScript::LastFrame() const {
  if (endFrame) return *endFrame;
  return frames.empty() ? 0 : frames.back().frame;
}

// Works in two stages, each turning its own exceptions into InputScriptError: first the text
// becomes JSON, then Reader turns the JSON into a script. A DataFileError's message is passed on
// unchanged, while a json exception gets the file name put in front.
InputScript ParseInputScript(std::string_view text, const std::string& file) {
  json doc;
  try {
    doc = ParseJsonStrict(text, file);
  } catch (const DataFileError& e) {
    throw InputScriptError(e.what());
  } catch (const json::exception& e) {
    throw InputScriptError(file + ": " + e.what());
  }
  try {
    return Reader(text, file).Script(doc);
  } catch (const json::exception& e) {
    // The reader checks every type before reading it, so this means a check is missing; still
    // an error about the file rather than a crash.
    throw InputScriptError(file + ": " + e.what());
  }
}

// Keeps only the raw text from ReadJsonFile and drops the document it returns. ParseInputScript
// parses that text again, because Reader needs it to find line and column for its messages.
InputScript LoadInputScript(const std::string& path) {
  std::string text;
  try {
    (void)ReadJsonFile(path, path, &text);
  } catch (const DataFileError& e) {
    throw InputScriptError(e.what());
  } catch (const json::exception& e) {
    throw InputScriptError(path + ": " + e.what());
  }
  return ParseInputScript(text, path);
}

std::string InputScriptToJson(const InputScript& script) {
  // One frame per line keeps recordings readable and their diffs small.
  std::string out = "{\n  \"version\": " + std::to_string(kInputScriptVersion) + ",\n";
  // The screen is written even when it holds the defaults, so a recording does not depend on them.
  out += "  \"screen\": [" + std::to_string(script.screenWidth) + ", " +
         std::to_string(script.screenHeight) + "],\n";
  // Written as the shortest text that reads back to the same double, so a replay steps exactly.
  if (script.timeStep) out += "  \"dt\": " + json(*script.timeStep).dump() + ",\n";
  if (script.endFrame) out += "  \"end_frame\": " + std::to_string(*script.endFrame) + ",\n";
  out += "  \"frames\": [";
  for (std::size_t i = 0; i < script.frames.size(); ++i) {
    // The separator goes before each frame, so there is no comma after the last one. With no
    // frames at all the list closes on the same line as "[]".
    out += i == 0 ? "\n    " : ",\n    ";
    out += FrameJson(script.frames[i]).dump();
  }
  out += script.frames.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

void ApplyScriptFrame(const ScriptFrame& f, InputState& state) {
  if (f.screen) state.SetScreenSize(f.screen->first, f.screen->second);
  // A key in both lists went down and up within the frame, whatever it was before: let go, press
  // and let go again gives exactly that from either start, and a press more leaves it held.
  for (Key k : f.keysDown) {
    // Handles plain presses only; a key that is also in keysUp is left to the next loop, which
    // needs to run its whole sequence in one go.
    if (!Contains(f.keysUp, k)) state.PressKey(k);
  }
  for (Key k : f.keysUp) {
    if (!Contains(f.keysDown, k)) {
      state.ReleaseKey(k);
      continue;
    }
    // The first release matters for a key that was already held: PressKey marks a key as down only
    // if it was not held. Held before: release sets up, press sets down, release ends it. Not held
    // before: the first release does nothing, and the other two set down and up.
    state.ReleaseKey(k);
    state.PressKey(k);
    state.ReleaseKey(k);
    if (Contains(f.keysHeld, k)) state.PressKey(k);
  }
  if (f.mousePosition) state.SetMousePosition(*f.mousePosition);
  for (int b : f.mouseDown) {
    if (!Contains(f.mouseUp, b)) state.PressMouse(b);
  }
  for (int b : f.mouseUp) {
    if (!Contains(f.mouseDown, b)) {
      state.ReleaseMouse(b);
      continue;
    }
    // The same sequence as for keys, because PressMouse and ReleaseMouse mark changes in the same
    // way.
    state.ReleaseMouse(b);
    state.PressMouse(b);
    state.ReleaseMouse(b);
    if (Contains(f.mouseHeld, b)) state.PressMouse(b);
  }
  if (f.mouseX != 0.0f) state.AddMouseX(f.mouseX);
  for (const ScriptTouch& t : f.touches) {
    Touch touch;
    touch.fingerId = t.id;
    touch.phase = t.phase;
    touch.position = t.position;
    if (t.delta) {
      touch.deltaPosition = *t.delta;
    } else {
      touch.deltaPosition = Vec2(0.0f);
      // Has to run before SetTouch, which overwrites the old position. A finger last at (10, 20)
      // and now at (13, 18) gets a delta of (3, -2); a finger not found keeps the 0 set above.
      for (const Touch& existing : state.Touches()) {
        if (existing.fingerId == t.id) touch.deltaPosition = t.position - existing.position;
      }
    }
    state.SetTouch(touch);
  }
}

ScriptedInput::ScriptedInput(InputScript script) : script_(std::move(script)) {}

bool ScriptedInput::Poll(std::int64_t frame, InputState& state) {
  // Only on the first poll, and before that frame's events, so a screen size given by a frame wins
  // and later polls do not undo it.
  if (!screenApplied_) {
    state.SetScreenSize(script_.screenWidth, script_.screenHeight);
    screenApplied_ = true;
  }
  // By frame number rather than a cursor, so a runner that skips or repeats a frame number
  // still gets exactly the events listed for the frame it asks for.
  const auto it =
      std::lower_bound(script_.frames.begin(), script_.frames.end(), frame,
                       [](const ScriptFrame& f, std::int64_t n) { return f.frame < n; });
  if (it != script_.frames.end() && it->frame == frame) ApplyScriptFrame(*it, state);
  return true;
}

}  // namespace engine
