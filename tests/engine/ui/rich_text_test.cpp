/*
 * Checks that style tags are taken out of a string while other angle brackets stay, and that a
 * label does this unless rich text is off.
 */
#include "engine/ui/rich_text.hpp"

#include <gtest/gtest.h>

#include "engine/ui/graphic.hpp"

namespace {

// Tags go one by one, without pairing: `<color=>` has no value and stays while its `</color>`
// goes, and `<color=red<b>x` loses the inner `<b>` alone.
TEST(RichText, TagsAreTakenOutAndOtherBracketsStay) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Level 3", "Level 3"},
      {"<b>#</b>12", "#12"},
      {"<i>Current level:</i> <color=yellow>4</color>", "Current level: 4"},
      {"<color=#FFCC00FF>99</color> coins", "99 coins"},
      {"<size=40>big</size>", "big"},
      {"<b><i>both</i></b>", "both"},
      {"a < b > c", "a < b > c"},
      {"<3", "<3"},
      {"<unknown>x</unknown>", "<unknown>x</unknown>"},
      {"<color=>empty</color>", "<color=>empty"},
      {"<b", "<b"},
      {"<color=red<b>x", "<color=redx"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::StripRichText(c.in), c.out) << c.in;
}

TEST(RichText, ALabelShowsTagsOnlyWithRichTextOff) {
  engine::Text label;
  label.SetText("<b>Next</b>");
  EXPECT_EQ(label.ShownText(), "Next");
  label.SetRichText(false);
  EXPECT_EQ(label.ShownText(), "<b>Next</b>");
}

}  // namespace
