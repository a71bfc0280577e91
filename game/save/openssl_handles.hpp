#pragma once
// OpenSSL contexts owned the C++ way: freed however the function that made them ends.
#include <openssl/evp.h>

#include <memory>

namespace hopfill {

struct CipherFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct DigestFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;
using DigestCtx = std::unique_ptr<EVP_MD_CTX, DigestFree>;

}  // namespace hopfill
