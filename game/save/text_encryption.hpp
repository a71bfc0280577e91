#pragma once
// A deterministic text cipher that turns an asset's name into the name of its save file:
// two-key TripleDES-ECB / PKCS#7 under MD5(key text as UTF-8), written as Base64 with every
// character but ASCII letters, digits, "-" and "_" dropped. The result never holds "+", "/", "="
// or a path separator, so it is safe as a file name.
#include <stdexcept>
#include <string>
#include <string_view>

namespace hopfill {

/// Decrypt was given text that is not complete Base64.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TextEncryption {
 public:
  /// Letters and digits only: the filtered Base64 of the ciphertext of the UTF-8 bytes.
  [[nodiscard]] static std::string Encrypt(std::string_view plainString, std::string_view keyStr);
  /// The reverse for complete Base64 text. Throws FormatError for text that is not Base64 and
  /// CipherError (encryption.hpp) when the padding is wrong (another key). Bytes that are not
  /// UTF-8 come back as U+FFFD.
  [[nodiscard]] static std::string Decrypt(std::string_view encryptedString,
                                           std::string_view keyStr);

  /// Keeps ASCII letters, digits, "-" and "_" in their order (the filter only ever sees Base64).
  [[nodiscard]] static std::string RemoveNonAlphanumericChars(std::string_view str);
};

}  // namespace hopfill
