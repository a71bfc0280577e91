#pragma once
// Changing a value inside a JSON text without rewriting the rest: the loader's write-back puts a
// recorded route into a scene file a designer keeps by hand, so every other byte (the layout,
// the order of the keys, the numbers as they were written) stays as it was.
//
//   auto span = engine::FindJsonValue(text, {"objects", "3", "components", "0"});
//   text.replace(span->begin, span->end - span->begin,
//                engine::FormatJson(value, engine::IndentOfLine(text, span->begin)));
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Where a value's text is: [begin, end) in bytes.
struct JsonSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
};

/// The text of the value at the path of reference tokens (object keys as written after decoding,
/// array indices in decimal) in `text`, which must be JSON the strict reader accepted. Nullopt
/// when there is no such value.
[[nodiscard]] std::optional<JsonSpan> FindJsonValue(std::string_view text,
                                                    const std::vector<std::string>& tokens);

/// The number of spaces that start the line holding byte `offset`.
[[nodiscard]] int IndentOfLine(std::string_view text, std::size_t offset);

/// A value as the data files are written by hand: two spaces per level, keys in their order, and
/// an array or object on one line when it holds no object (arrays of objects aside) and fits in
/// 100 columns from `indent`, e.g. [0, 1, 2] or {"mesh": "cube"}. Lines after the first start at
/// `indent` plus their depth, so the result can stand where a value of that line's depth was.
[[nodiscard]] std::string FormatJson(const nlohmann::ordered_json& value, int indent);

}  // namespace engine
