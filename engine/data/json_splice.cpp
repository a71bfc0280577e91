/*
 * Finds the byte range of one value in a JSON text and writes a value in the data files' layout,
 * so that a caller can replace that range alone. Scanner recurses from the root, passing down how
 * many tokens have matched and whether the current value is still on the path, and records the
 * span once the tokens are used up. FormatJson tries a single line first, and otherwise breaks the
 * value up and calls itself for each item.
 */
#include "engine/data/json_splice.hpp"

#include <cmath>

namespace engine {
namespace {

constexpr int kLineWidth = 100;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// Walks a text the strict reader accepted; every function returns the offset after what it read.
class Scanner {
 public:
  // The text and the tokens are held without a copy, so both must outlive the Scanner.
  Scanner(std::string_view text, const std::vector<std::string>& tokens)
      : text_(text), tokens_(tokens) {}

  std::optional<JsonSpan> Find() {
    Value(Skip(0), 0, true);
    return found_;
  }

 private:
  std::size_t Skip(std::size_t at) const {
    while (at < text_.size() && IsSpace(text_[at])) ++at;
    return at;
  }

  std::size_t StringEnd(std::size_t at) const {  // at the opening quote
    for (std::size_t i = at + 1; i < text_.size(); ++i) {
      // The character after a backslash is passed over, so the inner quote in "a\"b" does not end
      // the string.
      if (text_[i] == '\\') {
        ++i;
      } else if (text_[i] == '"') {
        return i + 1;
      }
    }
    return text_.size();
  }

  // `depth` tokens matched so far along the way to here; `onPath` whether this value is on it.
  std::size_t Value(std::size_t at, std::size_t depth, bool onPath) {
    std::size_t end = at;
    // With the tokens a and 1, the text {"a": [5, 7]} is entered at depth 0, its array at depth 1
    // and the 7 at depth 2, which equals the token count, so the span is [10, 11). An empty token
    // list picks the root.
    const bool here = onPath && depth == tokens_.size();
    if (at >= text_.size()) return at;
    const char c = text_[at];
    if (c == '{') {
      end = Skip(at + 1);
      if (end < text_.size() && text_[end] == '}') {
        ++end;
      } else {
        while (end < text_.size()) {
          const std::size_t keyEnd = StringEnd(end);
          const std::string key =
              nlohmann::json::parse(text_.substr(end, keyEnd - end)).get<std::string>();
          const bool next = onPath && depth < tokens_.size() && key == tokens_[depth];
          end = Skip(keyEnd);   // at ':'
          end = Skip(end + 1);  // at the value
          end = Skip(Value(end, depth + 1, next));
          if (end < text_.size() && text_[end] == ',') {
            end = Skip(end + 1);
            continue;
          }
          ++end;  // '}'
          break;
        }
      }
    } else if (c == '[') {
      end = Skip(at + 1);
      if (end < text_.size() && text_[end] == ']') {
        ++end;
      } else {
        for (std::size_t index = 0; end < text_.size(); ++index) {
          const bool next =
              onPath && depth < tokens_.size() && tokens_[depth] == std::to_string(index);
          end = Skip(Value(end, depth + 1, next));
          if (end < text_.size() && text_[end] == ',') {
            end = Skip(end + 1);
            continue;
          }
          ++end;  // ']'
          break;
        }
      }
    } else if (c == '"') {
      end = StringEnd(at);
    } else {
      // Numbers, true, false and null have no closing mark, so they run up to whitespace, a comma
      // or a closing bracket.
      while (end < text_.size() && !IsSpace(text_[end]) && text_[end] != ',' &&
             text_[end] != ']' && text_[end] != '}') {
        ++end;
      }
    }
    if (here) found_ = JsonSpan{at, end};
    return end;
  }

  std::string_view text_;
  const std::vector<std::string>& tokens_;
  std::optional<JsonSpan> found_;
};

/// A scalar as a designer writes it: a float that holds a whole number as that number (9, not
/// 9.0; it reads back as the same float).
std::string Scalar(const nlohmann::ordered_json& v) {
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // Below 2^53 a double holds each whole number exactly and a long long has room for it, so the
    // cast loses nothing: 9.0 gives 9, while 0.5 and 1e300 go to dump().
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9007199254740992.0) {
      return std::to_string(static_cast<long long>(d));  // -0.0 too becomes 0
    }
  }
  return v.dump();
}

// Looks inside nested arrays too: [[1, 2]] gives false, [[{}]] gives true.
bool HoldsObject(const nlohmann::ordered_json& v) {
  for (const auto& item : v) {
    if (item.is_object()) return true;
    if (item.is_array() && HoldsObject(item)) return true;
  }
  return false;
}

std::string OneLine(const nlohmann::ordered_json& v) {
  if (v.is_array()) {
    std::string out = "[";
    for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + OneLine(v[i]);
    return out + "]";
  }
  if (v.is_object()) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, item] : v.items()) {
      out += (first ? "" : ", ") + nlohmann::json(key).dump() + ": " + OneLine(item);
      first = false;
    }
    return out + "}";
  }
  return Scalar(v);
}

}  // namespace

std::optional<JsonSpan> FindJsonValue(std::string_view text,
                                      const std::vector<std::string>& tokens) {
  return Scanner(text, tokens).Find();
}

int IndentOfLine(std::string_view text, std::size_t offset) {
  // The search starts one byte before the offset, so a newline at the offset itself is not taken
  // for the start of its line. With no newline before it, the line starts at 0.
  std::size_t start = text.rfind('\n', offset == 0 ? 0 : offset - 1);
  start = start == std::string_view::npos ? 0 : start + 1;
  int indent = 0;
  while (start + static_cast<std::size_t>(indent) < text.size() &&
         text[start + static_cast<std::size_t>(indent)] == ' ') {
    ++indent;
  }
  return indent;
}

std::string FormatJson(const nlohmann::ordered_json& value, int indent) {
  if (!value.is_structured()) return Scalar(value);
  if (value.empty()) return value.is_array() ? "[]" : "{}";
  if (!HoldsObject(value) || (value.is_object() && [&] {
        for (const auto& [key, item] : value.items()) {
          if (item.is_structured()) return false;
        }
        return true;
      }())) {
    std::string line = OneLine(value);
    // Only the indent and the value's own bytes count, not a key in front of it: at indent 4 a
    // line of 96 bytes stays whole and one of 97 is broken up.
    if (indent + static_cast<int>(line.size()) <= kLineWidth) return line;
  }
  const std::string inner(static_cast<std::size_t>(indent + 2), ' ');
  std::string out = value.is_array() ? "[\n" : "{\n";
  bool first = true;
  // For an array, items() gives the indices as keys, so the key is written only for an object.
  for (const auto& [key, item] : value.items()) {
    out += first ? "" : ",\n";
    first = false;
    out += inner;
    if (value.is_object()) out += nlohmann::json(key).dump() + ": ";
    out += FormatJson(item, indent + 2);
  }
  out += "\n" + std::string(static_cast<std::size_t>(indent), ' ') + (value.is_array() ? "]" : "}");
  return out;
}

}  // namespace engine
