#pragma once
// The few rich-text tags a label may hold: <b>, <i>, <color=NAME>, <size=N> and their closing
// forms. Labels are drawn in one style, so the tags are taken out rather than shown; anything
// else between angle brackets is text and stays ("a < b", "<3", "<unknown>").
#include <string>
#include <string_view>

namespace engine {

/// `text` without its rich-text tags.
[[nodiscard]] std::string StripRichText(std::string_view text);

}  // namespace engine
