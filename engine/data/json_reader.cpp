/*
 * Parses data files strictly and turns places in their text into line and column for error
 * messages. ParseJsonStrict drives nlohmann's SAX parser with a builder that makes the document
 * itself, and an iterator shares the parser's read position with that builder so its callbacks can
 * say where they failed. Errors found later, once the document is parsed, carry only a JSON
 * pointer; FormatDataError scans the raw text again to find the place. Both sides write pointers
 * with EscapePointerToken, which is what makes them comparable.
 */
#include "engine/data/json_reader.hpp"

#include <fmt/format.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <vector>

#include "engine/io/paths.hpp"
#include "engine/data/type_registry.hpp"

namespace engine {

using Json = nlohmann::json;

std::pair<int, int> LineColumnAt(std::string_view text, std::size_t offset) {
  int line = 1, column = 1;
  const std::size_t end = std::min(offset, text.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return {line, column};
}

namespace {


// An input iterator that tells the reader how far the parser has read, so errors raised from
// SAX callbacks can say where they are.
struct TrackingIterator {
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  const char* p = nullptr;
  // Points to the position shared with the builder. Copies of the iterator all write to the same
  // place, so it must outlive the parse.
  const char** last = nullptr;

  reference operator*() const { return *p; }
  TrackingIterator& operator++() {
    ++p;
    *last = p;
    // The shared position is now one past the last byte read; the offset arithmetic in the builder
    // depends on that.
    return *this;
  }
  TrackingIterator operator++(int) {
    TrackingIterator old = *this;
    ++*this;
    return old;
  }
  friend bool operator==(const TrackingIterator& a, const TrackingIterator& b) { return a.p == b.p; }
};

// Builds the document like nlohmann's own DOM reader, refusing duplicate keys and deep nesting.
class StrictBuilder {
 public:
  StrictBuilder(std::string_view text, const char* const* read) : text_(text), read_(read) {}

  bool null() { return Value(nullptr); }
  bool boolean(bool v) { return Value(v); }
  bool number_integer(Json::number_integer_t v) { return Value(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return Value(v); }
  bool number_float(Json::number_float_t v, const Json::string_t&) { return Value(v); }
  bool string(Json::string_t& v) { return Value(std::move(v)); }
  bool binary(Json::binary_t&) { return Fail(Offset(), "", "binary values are not JSON text"); }

  bool start_object(std::size_t) { return Open(Json::object()); }
  bool start_array(std::size_t) { return Open(Json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool key(Json::string_t& k) {
    Json& obj = *stack_.back();
    // This has to come before obj[k] below, which inserts the key and would make each one look
    // like a duplicate.
    if (obj.contains(k)) {
      // The key's closing quote was the last byte read; walk back to its opening quote.
      std::size_t end = Offset();
      std::size_t start = end > 0 ? end - 1 : 0;
      while (start > 0) {
        --start;
        if (text_[start] != '"') continue;
        // A quote after an odd number of backslashes belongs to the key. In "a\"b" the inner quote
        // has one backslash and is passed over; the opening quote has none and ends the walk.
        std::size_t slashes = 0;
        while (start >= slashes + 1 && text_[start - slashes - 1] == '\\') ++slashes;
        if (slashes % 2 == 0) break;
      }
      return Fail(start, Pointer() + "/" + EscapePointerToken(k), fmt::format("duplicate key \"{}\"", k));
    }
    pendingKey_ = k;
    // The member is created as null here and filled by Place when its value arrives. The pointer
    // stays good because nlohmann's default object is a std::map, whose elements do not move.
    member_ = &obj[k];
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    // Keeps the first error: one already recorded by Fail has the better position and message.
    if (failed_) return false;
    static const std::regex where(R"(parse error at line (\d+), column (\d+): (.*))");
    std::cmatch m;
    const char* what = ex.what();
    if (ex.id == 406) {
      // A number beyond a double ("1e400"): say which value, where it starts, and its text.
      const auto isNumberChar = [](char ch) {
        return (ch >= '0' && ch <= '9') || ch == '-' || ch == '+' || ch == '.' || ch == 'e' ||
               ch == 'E';
      };
      // The parser may have read past the number, so the end is first moved back to the last
      // number character. For [1e400] the position is after the ], the end moves to 6 and the
      // start to 1, giving column 2 and pointer /0.
      std::size_t end = std::min(Offset(), text_.size());
      while (end > 0 && !isNumberChar(text_[end - 1])) --end;
      std::size_t start = end;
      while (start > 0 && isNumberChar(text_[start - 1])) --start;
      std::string token;
      if (!stack_.empty()) {
        const Json& top = *stack_.back();
        // The failed number was never placed, so an array's current size is the index it would
        // have had.
        token = top.is_array() ? std::to_string(top.size()) : pendingKey_;
      }
      const std::string pointer = stack_.empty() ? "" : Pointer() + "/" + EscapePointerToken(token);
      return Fail(start, pointer,
                  fmt::format("the number {} is too large", text_.substr(start, end - start)));
    }
    // Once the root value is complete, an error can only concern what follows it, so this is
    // tested before the library's message is taken apart.
    if (rootEnd_ != std::string::npos) {
      // nlohmann's text for this names the whole document as "last read"; say it plainly.
      std::size_t at = rootEnd_;
      while (at < text_.size() && (text_[at] == ' ' || text_[at] == '\n' || text_[at] == '\r' ||
                                   text_[at] == '\t'))
        ++at;
      std::tie(line_, column_) = LineColumnAt(text_, at);
      message_ = "unexpected text after the end of the document";
    } else if (std::regex_search(what, m, where)) {
      line_ = std::stoi(m[1].str());
      column_ = std::stoi(m[2].str());
      message_ = m[3].str();
    } else {
      message_ = what;
    }
    failed_ = true;
    return false;
  }

  [[nodiscard]] bool Failed() const { return failed_; }
  [[nodiscard]] std::string Message(const std::string& file) const {
    if (pointer_.empty()) return fmt::format("{}:{}:{}: {}", file, line_, column_, message_);
    return fmt::format("{}:{}:{} ({}): {}", file, line_, column_, pointer_, message_);
  }
  Json& Root() { return root_; }

 private:
  // The number of bytes read so far. The byte read last is therefore at Offset() - 1.
  [[nodiscard]] std::size_t Offset() const {
    return static_cast<std::size_t>(*read_ - text_.data());
  }

  // The path of the innermost open container, empty for the root. The tokens "a/b" and "0" give
  // /a~1b/0.
  [[nodiscard]] std::string Pointer() const {
    std::string out;
    for (const std::string& t : tokens_) out += "/" + EscapePointerToken(t);
    return out;
  }

  // Records the error and returns false, so a callback can return the result directly and stop the
  // parser.
  bool Fail(std::size_t offset, std::string pointer, std::string message) {
    const auto [l, c] = LineColumnAt(text_, offset);
    line_ = l;
    column_ = c;
    pointer_ = std::move(pointer);
    message_ = std::move(message);
    failed_ = true;
    return false;
  }

  // Places a value in the container being built and returns where it went.
  Json* Place(Json&& v, std::string& token) {
    if (stack_.empty()) {
      root_ = std::move(v);
      token.clear();
      return &root_;
    }
    Json& top = *stack_.back();
    if (top.is_array()) {
      // The size before the push is the new element's index.
      token = std::to_string(top.size());
      top.push_back(std::move(v));
      return &top.back();
    }
    token = pendingKey_;
    *member_ = std::move(v);
    return member_;
  }

  template <typename V>
  bool Value(V&& v) {
    std::string token;
    // With no container open, this value is the whole document.
    if (stack_.empty()) rootEnd_ = Offset();
    Place(Json(std::forward<V>(v)), token);
    return true;
  }

  bool Open(Json&& container) {
    // The stack holds the containers already open, so exactly kMaxJsonDepth nested levels are
    // allowed. The error points at the bracket just read and names the enclosing container.
    if (static_cast<int>(stack_.size()) >= kMaxJsonDepth) {
      return Fail(Offset() > 0 ? Offset() - 1 : 0, Pointer(),
                  fmt::format("nesting deeper than {} levels", kMaxJsonDepth));
    }
    std::string token;
    Json* placed = Place(std::move(container), token);
    // The root has no place in a parent and gets no token, so tokens_ stays one shorter than
    // stack_ while a container is open. Close relies on this to pop both in step.
    if (!stack_.empty()) tokens_.push_back(token);
    stack_.push_back(placed);
    return true;
  }

  bool Close() {
    stack_.pop_back();
    if (!stack_.empty()) {
      tokens_.pop_back();
    } else {
      rootEnd_ = Offset();
    }
    return true;
  }

  std::string_view text_;
  const char* const* read_;
  Json root_;
  // The open containers, outermost first, as pointers into root_. An element of an array can be
  // pointed to because its parent does not grow until the element is closed.
  std::vector<Json*> stack_;
  std::vector<std::string> tokens_;  // where each open container sits in its parent
  std::string pendingKey_;
  Json* member_ = nullptr;
  std::size_t rootEnd_ = std::string::npos;  // where the document's root value ended
  bool failed_ = false;
  int line_ = 1, column_ = 1;
  std::string pointer_;
  std::string message_;
};

}  // namespace

Json ParseJsonStrict(std::string_view text, const std::string& file) {
  // nlohmann takes a NUL byte for the end of the input, so without this test whatever follows it
  // would be ignored.
  if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
    const auto [l, c] = LineColumnAt(text, nul);
    throw DataFileError(fmt::format("{}:{}:{}: a NUL byte; data files are text", file, l, c));
  }
  // Starts at the first byte so that Offset() is 0 before anything is read. The builder and both
  // iterators keep its address.
  const char* read = text.data();
  StrictBuilder builder(text, &read);
  TrackingIterator first{text.data(), &read};
  TrackingIterator last{text.data() + text.size(), &read};
  const bool ok = Json::sax_parse(first, last, &builder, nlohmann::detail::input_format_t::json,
                                  /*strict=*/true);
  if (!ok || builder.Failed()) throw DataFileError(builder.Message(file));
  // The root is a member of the local builder, so it needs an explicit move to avoid copying the
  // document.
  return std::move(builder.Root());
}

// Opens `path` but puts `shownName` in the errors. Throws DataFileError when the file cannot be
// read, exceeds the size limit or is not strict JSON.
Json ReadJsonFile(const std::string& path, const std::string& shownName, std::string* textOut) {
  std::string text, reason;
  bool missing = false;
  if (!ReadRegularFile(path, text, reason, kMaxDataFileBytes, &missing)) {
    throw DataFileError(
        fmt::format("{}: {}", shownName, missing ? "the file is missing or cannot be read" : reason));
  }
  Json doc = ParseJsonStrict(text, shownName);
  // Set only after a successful parse. This raw text is what LocateJson and FormatDataError need
  // to find a value again.
  if (textOut) *textOut = std::move(text);
  return doc;
}

// ---- locating a value by its pointer --------------------------------------------------------

namespace {

// Walks the raw text value by value, keeping the path to the current one, until that path equals
// the target. It expects text that has already parsed and gives up with no result where it cannot
// follow it. For {"a":[1,2]} and /a/1 the paths are "", /a, /a/0 and /a/1, found at column 9; /a
// itself would be reported at its key, column 2.
class Locator {
 public:
  Locator(std::string_view text, std::string_view target) : text_(text), target_(target) {}

  std::optional<JsonLocation> Run() {
    struct Frame {
      bool object;
      std::size_t index;
    };
    // One frame for each open container. Whenever a value starts, tokens has exactly one entry per
    // frame.
    std::vector<Frame> frames;
    std::vector<std::string> tokens;  // escaped tokens of the path to the value being read
    std::size_t keyPos = std::string::npos;
    SkipSpace();
    while (pos_ < text_.size()) {
      // A value starts here.
      if (Here(tokens) == target_) return Found(keyPos == std::string::npos ? pos_ : keyPos);
      const char ch = text_[pos_];
      if (ch == '{' || ch == '[') {
        ++pos_;
        frames.push_back({ch == '{', 0});
        SkipSpace();
        // An empty container has no member, so no token was pushed. It is treated as a finished
        // value straight away.
        if (pos_ < text_.size() && (text_[pos_] == '}' || text_[pos_] == ']')) {
          ++pos_;
          frames.pop_back();
        } else {
          if (!BeginMember(frames.back().object, 0, tokens, keyPos)) return std::nullopt;
          continue;
        }
      } else if (ch == '"') {
        SkipString();
      } else {
        while (pos_ < text_.size() && !IsDelimiter(text_[pos_])) ++pos_;
      }
      // After a value: commas, closings.
      for (;;) {
        if (frames.empty()) return std::nullopt;
        SkipSpace();
        if (pos_ >= text_.size()) return std::nullopt;
        if (text_[pos_] == ',') {
          ++pos_;
          tokens.pop_back();
          Frame& f = frames.back();
          ++f.index;
          if (!BeginMember(f.object, f.index, tokens, keyPos)) return std::nullopt;
          break;
        }
        // The last member's token goes together with its container. The loop then runs again,
        // because the closed container is itself a finished value in its parent.
        ++pos_;  // '}' or ']'
        tokens.pop_back();
        frames.pop_back();
      }
    }
    return std::nullopt;
  }

 private:
  static bool IsDelimiter(char c) {
    return c == ',' || c == '}' || c == ']' || c == ' ' || c == '\n' || c == '\r' || c == '\t';
  }
  void SkipSpace() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '\t'))
      ++pos_;
  }
  // Skips a string starting at its opening quote; returns its raw contents.
  std::string_view SkipString() {
    // A backslash and the character after it are stepped over together, so \" does not end the
    // string. That step can pass the end of cut-off text, hence the min below.
    const std::size_t start = ++pos_;
    while (pos_ < text_.size() && text_[pos_] != '"') pos_ += text_[pos_] == '\\' ? 2 : 1;
    const std::string_view raw = text_.substr(start, std::min(pos_, text_.size()) - start);
    ++pos_;
    return raw;
  }
  // Positions at the next member's value (reading its key for an object).
  bool BeginMember(bool object, std::size_t index, std::vector<std::string>& tokens,
                   std::size_t& keyPos) {
    SkipSpace();
    if (!object) {
      tokens.push_back(std::to_string(index));
      // An array element has no key, so its own position is reported.
      keyPos = std::string::npos;
      return true;
    }
    if (pos_ >= text_.size() || text_[pos_] != '"') return false;
    keyPos = pos_;
    const std::string_view raw = SkipString();
    // Keys are compared unescaped: let nlohmann undo JSON escapes.
    std::string key;
    try {
      key = Json::parse("\"" + std::string(raw) + "\"").get<std::string>();
    } catch (const Json::exception&) {
      return false;
    }
    tokens.push_back(EscapePointerToken(key));
    SkipSpace();
    if (pos_ >= text_.size() || text_[pos_] != ':') return false;
    ++pos_;
    SkipSpace();
    return true;
  }
  [[nodiscard]] static std::string Here(const std::vector<std::string>& tokens) {
    std::string out;
    for (const std::string& t : tokens) out += "/" + t;
    return out;
  }
  // `at` may be the member's key, while pos_ is at the value. The number is therefore read from
  // pos_, exactly as written, so 1.50 keeps its last zero.
  JsonLocation Found(std::size_t at) {
    JsonLocation loc;
    std::tie(loc.line, loc.column) = LineColumnAt(text_, at);
    const char ch = pos_ < text_.size() ? text_[pos_] : '\0';
    if (ch == '-' || (ch >= '0' && ch <= '9')) {
      std::size_t end = pos_;
      while (end < text_.size() && !IsDelimiter(text_[end])) ++end;
      loc.rawNumber = std::string(text_.substr(pos_, end - pos_));
    }
    return loc;
  }

  std::string_view text_;
  std::string_view target_;
  std::size_t pos_ = 0;
};

}  // namespace

// `pointer` must be escaped as EscapePointerToken does it; an empty one finds the root value.
std::optional<JsonLocation> LocateJson(std::string_view text, std::string_view pointer) {
  return Locator(text, pointer).Run();
}

std::string FormatDataError(const std::string& file, std::string_view text, const DataError& error) {
  // The pointer may name a member the file does not have (a missing required field): then the
  // nearest enclosing value that exists says where.
  std::string pointer = error.Pointer();
  std::optional<JsonLocation> loc = LocateJson(text, pointer);
  while (!loc && !pointer.empty()) {
    // Drops the last token: /a/b becomes /a, then the empty pointer for the root, so the loop
    // ends. A non-empty pointer must contain a slash.
    pointer.erase(pointer.rfind('/'));
    loc = LocateJson(text, pointer);
  }
  // Text without any value falls back to 1:1. The message still shows the full pointer, even when
  // the position is that of an enclosing value.
  const int line = loc ? loc->line : 1;
  const int column = loc ? loc->column : 1;
  if (error.Pointer().empty()) return fmt::format("{}:{}:{}: {}", file, line, column, error.Message());
  return fmt::format("{}:{}:{} ({}): {}", file, line, column, error.Pointer(), error.Message());
}

// The JSON Pointer escapes, done in one pass so that the ~ of a new ~1 is not escaped again:
// "a/b~c" becomes "a~1b~0c".
std::string EscapePointerToken(std::string_view token) {
  std::string out;
  for (char ch : token) {
    if (ch == '~') {
      out += "~0";
    } else if (ch == '/') {
      out += "~1";
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace engine
