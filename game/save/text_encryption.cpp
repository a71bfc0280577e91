/*
 * Turns asset names into save file names and decrypts complete Base64 text under the same key
 * text. Encrypt runs the name through TripleDES, encodes it as Base64 and filters that; Decrypt
 * decodes strictly, runs the cipher backwards and repairs the result into valid UTF-8. Both
 * directions share one context setup and one cipher pass, and no state outlives a call. Equal name
 * and key text give an equal result, which is how a later run finds the same save file again.
 */
#include "game/save/text_encryption.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <memory>
#include <vector>

#include "game/save/encryption.hpp"
#include "game/save/openssl_handles.hpp"

namespace hopfill {
namespace {


/// Two-key TripleDES-ECB with PKCS#7 under MD5 of the key text.
CipherCtx GetCryptoProvider(std::string_view keyStr, bool encrypt) {
  // The 16 digest bytes are exactly the two 8-byte keys the cipher takes; ECB has no IV, hence the
  // null argument below.
  std::array<unsigned char, 16> key{};
  unsigned int keyLen = 0;
  if (EVP_Digest(keyStr.data(), keyStr.size(), key.data(), &keyLen, EVP_md5(), nullptr) != 1) {
    throw std::runtime_error("OpenSSL failed to digest the key text");
  }
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  const bool ok = ctx && EVP_CipherInit_ex(ctx.get(), EVP_des_ede_ecb(), nullptr, key.data(),
                                           nullptr, encrypt ? 1 : 0) == 1;
  // The result is kept in ok first, so the key is wiped on the failure path too.
  OPENSSL_cleanse(key.data(), key.size());
  if (!ok) throw std::runtime_error("OpenSSL failed to set up TripleDES");
  return ctx;
}

std::vector<unsigned char> RunCipher(EVP_CIPHER_CTX* ctx, const unsigned char* in, std::size_t n) {
  // Padding adds 1 to 8 bytes when encrypting: 5 bytes become 8, and 8 become 16.
  std::vector<unsigned char> out(n + 8);
  int len = 0, tail = 0;
  if (EVP_CipherUpdate(ctx, out.data(), &len, in, static_cast<int>(n)) != 1) {
    throw std::runtime_error("OpenSSL failed to run TripleDES");
  }
  // Final checks the padding when decrypting, so a partial block, an empty input or a wrong key
  // shows up here; the length picks the message.
  if (EVP_CipherFinal_ex(ctx, out.data() + len, &tail) != 1) {
    throw CipherError(n % 8 != 0 ? "Length of the data to decrypt is invalid."
                                 : "Padding is invalid and cannot be removed.");
  }
  out.resize(static_cast<std::size_t>(len + tail));
  return out;
}

bool IsBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

std::vector<unsigned char> DecodeBase64(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    clean.push_back(c);
  }
  const char* const bad = "The input is not a valid Base-64 string";
  if (clean.size() % 4 != 0) throw FormatError(bad);
  // Only one or two "=" at the very end count as padding; an earlier one fails the character check
  // below.
  std::size_t pad = 0;
  while (pad < 2 && pad < clean.size() && clean[clean.size() - 1 - pad] == '=') ++pad;
  for (std::size_t i = 0; i < clean.size() - pad; ++i) {
    if (!IsBase64Char(clean[i])) throw FormatError(bad);
  }
  std::vector<unsigned char> out(clean.size() / 4 * 3 + 1);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(clean.data()),
                                static_cast<int>(clean.size()));
  if (n < 0) throw FormatError(bad);
  // EVP_DecodeBlock counts padding as zero bytes: "QUI=" gives 3, less 1 pad, leaving the 2 bytes
  // of "AB".
  out.resize(static_cast<std::size_t>(n) - pad);
  return out;
}

void AppendReplacement(std::string& out) { out += "\xEF\xBF\xBD"; }

/// UTF-8 as a decoder that replaces what is not UTF-8 would give it back.
std::string DecodeUtf8(const std::vector<unsigned char>& b) {
  std::string out;
  out.reserve(b.size());
  std::size_t i = 0;
  while (i < b.size()) {
    const unsigned char c = b[i];
    std::size_t len = 0;
    // The narrowed ranges below reject overlong forms (E0, F0), surrogates (ED) and values above
    // U+10FFFF (F4).
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c < 0x80) {
      len = 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    }
    if (len == 0) {
      AppendReplacement(out);
      ++i;
      continue;
    }
    std::size_t good = 1;
    while (good < len && i + good < b.size()) {
      const unsigned char n = b[i + good];
      const unsigned char min = good == 1 ? lo : 0x80, max = good == 1 ? hi : 0xBF;
      if (n < min || n > max) break;
      ++good;
    }
    if (good == len) {
      out.append(reinterpret_cast<const char*>(&b[i]), len);
    } else {
      AppendReplacement(out);
    }
    // A broken sequence yields one replacement for its valid prefix, and the byte that broke it is
    // read afresh: E2 82 41 becomes U+FFFD and "A".
    i += good;
  }
  return out;
}

}  // namespace

std::string TextEncryption::Encrypt(std::string_view plainString, std::string_view keyStr) {
  CipherCtx ctx = GetCryptoProvider(keyStr, true);
  const std::vector<unsigned char> cipher = RunCipher(
      ctx.get(), reinterpret_cast<const unsigned char*>(plainString.data()), plainString.size());
  // The extra byte holds the terminating NUL that EVP_EncodeBlock writes; 8 cipher bytes need 13,
  // and the resize keeps 12.
  std::string base64(4 * ((cipher.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), cipher.data(),
                                static_cast<int>(cipher.size()));
  base64.resize(static_cast<std::size_t>(n));
  // Dropped characters are not recoverable: those 12 end in "=", so at most 11 remain and Decrypt
  // refuses the name as incomplete Base64.
  return RemoveNonAlphanumericChars(base64);
}

std::string TextEncryption::Decrypt(std::string_view encryptedString, std::string_view keyStr) {
  const std::vector<unsigned char> cipher = DecodeBase64(encryptedString);
  CipherCtx ctx = GetCryptoProvider(keyStr, false);
  std::vector<unsigned char> plain = RunCipher(ctx.get(), cipher.data(), cipher.size());
  std::string text = DecodeUtf8(plain);
  OPENSSL_cleanse(plain.data(), plain.size());
  return text;
}

std::string TextEncryption::RemoveNonAlphanumericChars(std::string_view str) {
  std::string out;
  out.reserve(str.size());
  for (char c : str) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
    if (keep) out.push_back(c);
  }
  return out;
}

}  // namespace hopfill
