#include "game/save/text_encryption.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/save/encryption.hpp"
#include "tests/common/test_world.hpp"
#include "tests/game/save/save_test_util.hpp"

namespace {

using hopfill::TextEncryption;

struct Vector {
  std::string key, plain, base64;
};

std::string FromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

/// Vectors computed with the openssl command line (tests/data/save/make_fixtures.sh).
std::vector<Vector> OpensslVectors() {
  std::ifstream in(save_test::TestData("save/text_vectors.tsv"));
  std::vector<Vector> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Vector v;
    std::string hex;
    std::getline(fields, v.key, '\t');
    std::getline(fields, hex, '\t');
    std::getline(fields, v.base64, '\t');
    v.plain = FromHex(hex);
    out.push_back(v);
  }
  return out;
}

TEST(TextEncryption, MatchesTheOpensslCommandLine) {
  const auto vectors = OpensslVectors();
  ASSERT_GE(vectors.size(), 5u);
  for (const Vector& v : vectors) {
    SCOPED_TRACE(v.plain);
    EXPECT_EQ(TextEncryption::Encrypt(v.plain, v.key),
              TextEncryption::RemoveNonAlphanumericChars(v.base64));
    // The complete Base64 form decrypts back.
    EXPECT_EQ(TextEncryption::Decrypt(v.base64, v.key), v.plain);
  }
}

TEST(TextEncryption, LengthsFollowTheUtf8ByteCount) {
  const std::string key = "Test pass phrase for fixtures only: 44 chars";
  struct Case {
    std::string plain;
    std::size_t base64Chars;  // before filtering
  };
  const Case cases[] = {
      {"", 12},                   // one block, "=" at the end
      {"abcdefgh", 24},           // two blocks, "==" at the end
      {"abcdefghijklmnop", 32},   // three blocks, no padding characters
      {"\xC3\xA9t\xC3\xA9\xE2\x82\xAC", 24},  // 4 characters, 9 bytes: two blocks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    const std::string name = TextEncryption::Encrypt(c.plain, key);
    const std::size_t padding = c.base64Chars == 12 ? 1 : (c.base64Chars == 24 ? 2 : 0);
    EXPECT_LE(name.size(), c.base64Chars - padding);
    EXPECT_GE(name.size(), (c.base64Chars - padding) * 2 / 3) << "far too much was dropped";
    for (char ch : name) {
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(ch))) << "unexpected '" << ch << "'";
    }
    EXPECT_EQ(TextEncryption::Encrypt(c.plain, key), name) << "not deterministic";
  }
  EXPECT_NE(TextEncryption::Encrypt("Coins", "key one"), TextEncryption::Encrypt("Coins", "key two"));
}

TEST(TextEncryption, FilterKeepsLettersDigitsDashAndUnderscore) {
  EXPECT_EQ(TextEncryption::RemoveNonAlphanumericChars("a+b/c=d-e_f 9."), "abcd-e_f9");
  EXPECT_EQ(TextEncryption::RemoveNonAlphanumericChars(""), "");
}

TEST(TextEncryption, DecryptRefusesWhatIsNotItsOwn) {
  const std::string key = "k";
  struct Case {
    std::string text;
    bool format;  // a Base64 error rather than a cipher error
  };
  const Case cases[] = {
      {"abc", true},         // length not a multiple of 4
      {"ab*d", true},        // not the alphabet
      {"a=bc", true},        // padding inside
      {"QUJD", false},       // 3 bytes: not whole blocks
      {"", false},           // nothing to decrypt
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.format) {
      EXPECT_THROW((void)TextEncryption::Decrypt(c.text, key), hopfill::FormatError);
    } else {
      EXPECT_THROW((void)TextEncryption::Decrypt(c.text, key), hopfill::CipherError);
    }
  }
  // Under another key the padding is wrong, or the text is meaningless: never the original.
  const std::string full = "Uv7Is+fDqd8GJWuwtBo/rg==";
  std::string plain;
  try {
    plain = TextEncryption::Decrypt(full, "another key");
  } catch (const hopfill::CipherError&) {
  }
  EXPECT_NE(plain, "12345678");
}

TEST(TextEncryption, DecryptGivesReplacementForBytesThatAreNotUtf8) {
  struct Case {
    std::string bytes, text;
  };
  const Case cases[] = {
      {std::string("A\xFF" "B"), "A\xEF\xBF\xBD" "B"},  // never UTF-8
      {std::string("\xE2\x82"), "\xEF\xBF\xBD"},        // a sequence cut short
      {std::string("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {std::string("ok\xC3\xA9"), "ok\xC3\xA9"},         // good UTF-8 stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A key under which the filter dropped only the one "=": the name is then complete Base64.
    std::string name, key;
    for (int i = 0; i < 200 && name.size() != 11; ++i) {
      key = "key " + std::to_string(i);
      name = TextEncryption::Encrypt(c.bytes, key);
    }
    ASSERT_EQ(name.size(), 11u);
    EXPECT_EQ(TextEncryption::Decrypt(name + "=", key), c.text);
  }
}

}  // namespace
