#pragma once
// A strict reader for the JSON of data files. nlohmann-json on its own quietly accepts things a
// data file must not contain; this reader refuses each with its own message and a position:
//   a duplicate key ("the last one wins" would hide a designer's mistake),
//   a NUL byte (anything after it would be ignored by readers that stop at NUL),
//   nesting deeper than kMaxJsonDepth (a deep file would otherwise cost stack and memory),
//   anything after the document, and a file that is not UTF-8.
// Every message has the form "file:line:col: what" or "file:line:col (pointer): what", with
// lines and columns counted from 1 and columns in bytes.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

class DataError;

inline constexpr int kMaxJsonDepth = 64;

/// A data file refused: what() is the whole one-line message.
class DataFileError : public std::runtime_error {
 public:
  explicit DataFileError(const std::string& message) : std::runtime_error(message) {}
};

/// Parses `text` strictly. `file` names the file in messages. Throws DataFileError.
[[nodiscard]] nlohmann::json ParseJsonStrict(std::string_view text, const std::string& file);

/// Reads and parses a file; a missing or unreadable file is a DataFileError naming `shownName`.
[[nodiscard]] nlohmann::json ReadJsonFile(const std::string& path, const std::string& shownName,
                                          std::string* textOut = nullptr);

/// Where a value is in a parsed text: the line and column of its key (for an object member) or
/// of the value itself (an array element, the root), and a number's text as written.
struct JsonLocation {
  int line = 1;
  int column = 1;
  std::string rawNumber;  // "" unless the value is a number
};

/// Finds the value at a JSON pointer in a text that parses. Nullopt when there is none.
[[nodiscard]] std::optional<JsonLocation> LocateJson(std::string_view text,
                                                     std::string_view pointer);

/// "file:line:col (pointer): message" for a value error found after parsing.
[[nodiscard]] std::string FormatDataError(const std::string& file, std::string_view text,
                                          const DataError& error);

/// The line and column (from 1) of a byte offset.
[[nodiscard]] std::pair<int, int> LineColumnAt(std::string_view text, std::size_t offset);

/// One reference token of a JSON pointer: "~" becomes "~0" and "/" becomes "~1".
[[nodiscard]] std::string EscapePointerToken(std::string_view token);

}  // namespace engine
