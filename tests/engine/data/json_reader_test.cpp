/*
 * Checks two readers of JSON text: one finds the line and column of a value named by a JSON
 * pointer, the other parses strictly and reports errors with file, position and pointer. Lines and
 * columns count from 1. The limits are tested from both sides, with input just refused and input
 * just accepted.
 */
#include "engine/data/json_reader.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// The expected positions below count characters in this text, so any change of spacing moves them.
// The string holding brackets and a comma checks that these are not taken for structure.
const char* const kText = R"({
  "a/b": {"x~y": [10, -2.5e3, {"q\"uote": true}]},
  "list": [
    [],
    {},
    "s,}]"
  ],
  "n": 1e20
})";

struct Where {
  const char* pointer;
  int line;
  int column;
  const char* raw;  // the number as written, "" for other values
};

TEST(LocateJson, FindsKeysAndElementsByPointerIncludingEscapedNames) {
  // In a pointer ~1 stands for a slash and ~0 for a tilde. A member is located at its key's
  // opening quote, an array element at its value.
  const Where cases[] = {
      {"", 1, 1, ""},
      {"/a~1b", 2, 3, ""},
      {"/a~1b/x~0y", 2, 11, ""},
      {"/a~1b/x~0y/0", 2, 19, "10"},
      {"/a~1b/x~0y/1", 2, 23, "-2.5e3"},
      {"/a~1b/x~0y/2/q\"uote", 2, 32, ""},
      {"/list", 3, 3, ""},
      {"/list/0", 4, 5, ""},
      {"/list/1", 5, 5, ""},
      {"/list/2", 6, 5, ""},
      {"/n", 8, 3, "1e20"},
  };
  for (const Where& w : cases) {
    const auto loc = engine::LocateJson(kText, w.pointer);
    ASSERT_TRUE(loc.has_value()) << w.pointer;
    EXPECT_EQ(loc->line, w.line) << w.pointer;
    EXPECT_EQ(loc->column, w.column) << w.pointer;
    EXPECT_EQ(loc->rawNumber, w.raw) << w.pointer;
  }
  // An absent key, an index one past the end, an absent key deeper down, and a step into a number.
  for (const char* missing : {"/nope", "/list/3", "/a~1b/x~0y/2/other", "/n/0"}) {
    EXPECT_FALSE(engine::LocateJson(kText, missing).has_value()) << missing;
  }
}

// Nested(2) gives "[[]]".
std::string Nested(int depth) {
  return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

TEST(ParseJsonStrict, RefusesWhatThePlainReaderAccepts) {
  struct Case {
    std::string text;
    std::string message;
  };
  // The duplicate is reported at the second key, column 20. For 65 brackets the position is that
  // of the 65th, while the pointer has 63 steps and so names the 64th array, the deepest one
  // allowed. The NUL case passes its length of 5, as the text would otherwise end at the NUL.
  const Case cases[] = {
      {R"({"k": [{"a\"b": 1, "a\"b": 2}]})", "f.json:1:20 (/k/0/a\"b): duplicate key \"a\"b\""},
      {Nested(65), "f.json:1:65 (" + [] {
         std::string p;
         for (int i = 0; i < 63; ++i) p += "/0";
         return p;
       }() + "): nesting deeper than 64 levels"},
      {std::string("{}\0{}", 5), "f.json:1:3: a NUL byte; data files are text"},
      {"{} {}", "f.json:1:4: unexpected text after the end of the document"},
      {"", "f.json:1:1: syntax error while parsing value - unexpected end of input"},
  };
  for (const Case& c : cases) {
    try {
      (void)engine::ParseJsonStrict(c.text, "f.json");
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const engine::DataFileError& e) {
      // Only the start is compared, so a message may go on with further detail.
      EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message) << c.text;
    }
  }
}

TEST(ParseJsonStrict, AcceptsTheLimitsThemselves) {
  EXPECT_NO_THROW((void)engine::ParseJsonStrict(Nested(64), "f.json"));
  const auto doc = engine::ParseJsonStrict(R"({"a": {"k": 1}, "b": {"k": 2}})", "f.json");
  EXPECT_EQ(doc["b"]["k"], 2) << "the same key in different objects is no duplicate";
  EXPECT_EQ(engine::ParseJsonStrict("\xEF\xBB\xBF{\"k\": 1}", "f.json")["k"], 1)
      << "a byte order mark is allowed";
}

}  // namespace
