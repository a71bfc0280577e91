#include "engine/data/json_splice.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::FindJsonValue;
using engine::FormatJson;
using Ordered = nlohmann::ordered_json;

TEST(JsonSplice, FindsTheTextOfAValueByItsPath) {
  // Keys with escapes and a slash, strings holding brackets and quotes, nesting, odd spacing.
  const std::string text =
      "{ \"a\\\"b\" : [1, {\"x/y\": \"]}\\\"\", \"n\": -1.5e3}],\n  \"c\": {\"d\": [[], {}, true]} }";
  const struct {
    std::vector<std::string> tokens;
    const char* value;  // nullptr: there is no such value
  } cases[] = {
      {{}, nullptr},  // the whole text, checked below
      {{"a\"b"}, "[1, {\"x/y\": \"]}\\\"\", \"n\": -1.5e3}]"},
      {{"a\"b", "0"}, "1"},
      {{"a\"b", "1", "x/y"}, "\"]}\\\"\""},
      {{"a\"b", "1", "n"}, "-1.5e3"},
      {{"c", "d", "0"}, "[]"},
      {{"c", "d", "1"}, "{}"},
      {{"c", "d", "2"}, "true"},
      {{"c", "d", "3"}, nullptr},
      {{"nope"}, nullptr},
      {{"a\"b", "x"}, nullptr},
  };
  for (const auto& c : cases) {
    const auto span = FindJsonValue(text, c.tokens);
    if (c.tokens.empty()) {
      ASSERT_TRUE(span);
      EXPECT_EQ(span->begin, 0u);
      EXPECT_EQ(span->end, text.size());
      continue;
    }
    if (!c.value) {
      EXPECT_FALSE(span) << c.tokens.back();
      continue;
    }
    ASSERT_TRUE(span) << c.value;
    EXPECT_EQ(text.substr(span->begin, span->end - span->begin), c.value);
  }
}

TEST(JsonSplice, FormatsAsDataFilesAreWrittenByHand) {
  const Ordered stages = Ordered::parse(
      R"([{"recordedSteps": [[9.0, 0.0], [9.0, 1.0]], "name": "first"}, {"recordedSteps": []}])");
  EXPECT_EQ(FormatJson(stages, 4),
            "[\n"
            "      {\"recordedSteps\": [[9, 0], [9, 1]], \"name\": \"first\"},\n"
            "      {\"recordedSteps\": []}\n"
            "    ]");
  // Too long for one line: one element a line, each short one on its own line whole.
  Ordered steps = Ordered::array();
  for (int i = 0; i < 30; ++i) steps.push_back(Ordered::array({i, 0.5}));
  const std::string long_ = FormatJson(steps, 2);
  EXPECT_EQ(long_.substr(0, 20), "[\n    [0, 0.5],\n    ");
  EXPECT_EQ(long_.substr(long_.size() - 17), "    [29, 0.5]\n  ]");
  EXPECT_EQ(FormatJson(Ordered::parse(R"({"b": 1, "a": -0.0})"), 0), "{\"b\": 1, \"a\": 0}");
  EXPECT_EQ(FormatJson(Ordered::parse("0.1"), 0), "0.1");
}

}  // namespace
