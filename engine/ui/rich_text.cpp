/*
 * Takes the known tags out of a label's text in one pass: StripRichText asks TagLength at each '<'
 * and skips that many characters, or copies the '<' when the answer is 0.
 */
#include "engine/ui/rich_text.hpp"

#include "engine/ui/graphic.hpp"

namespace engine {
namespace {

/// The length of the tag that starts at `text[at]` ('<'), or 0 when none starts there.
std::size_t TagLength(std::string_view text, std::size_t at) {
  const std::size_t close = text.find('>', at);
  if (close == std::string_view::npos) return 0;
  std::string_view inner = text.substr(at + 1, close - at - 1);
  if (!inner.empty() && inner.front() == '/') {
    inner.remove_prefix(1);
    // Tags are not matched in pairs, so a lone closing tag is taken out too.
    return (inner == "b" || inner == "i" || inner == "color" || inner == "size") ? close - at + 1
                                                                                 : 0;
  }
  if (inner == "b" || inner == "i") return close - at + 1;
  for (std::string_view name : {std::string_view("color="), std::string_view("size=")}) {
    // The value must not be empty, so "<size=>" stays as text. A '<' inside it rules the tag out:
    // "<color=<b>" loses only "<b>".
    if (inner.size() > name.size() && inner.substr(0, name.size()) == name &&
        inner.find('<') == std::string_view::npos) {
      return close - at + 1;
    }
  }
  return 0;
}

}  // namespace

std::string StripRichText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '<') {
      if (const std::size_t n = TagLength(text, i)) {
        i += n;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

std::string Text::ShownText() const { return richText_ ? StripRichText(text_) : text_; }

}  // namespace engine
