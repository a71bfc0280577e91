// TextEncryption::Decrypt on arbitrary text: it either refuses with its own errors or gives
// valid UTF-8.
#include <cstdint>
#include <string>

#include "game/save/encryption.hpp"
#include "game/save/text_encryption.hpp"

namespace {

bool ValidUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (c >= 0x80 && c < 0xC2) return false;
    if (c > 0xF4 || i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string key = "Test pass phrase for fixtures only: 44 chars";
  std::string plain;
  try {
    plain = hopfill::TextEncryption::Decrypt(text, key);
  } catch (const hopfill::FormatError&) {
    return 0;
  } catch (const hopfill::CipherError&) {
    return 0;
  }
  if (!ValidUtf8(plain)) __builtin_trap();
  // What came back is usable as an asset name: it encrypts, the same way every time.
  if (plain.find("\xEF\xBF\xBD") == std::string::npos) {
    const std::string name = hopfill::TextEncryption::Encrypt(plain, key);
    if (name != hopfill::TextEncryption::Encrypt(plain, key)) __builtin_trap();
  }
  return 0;
}
