/*
 * Checks the encrypted container that saves are kept in, from both sides: what is sealed must open
 * again, and damaged, cut, extended or wrongly keyed input must be refused. The fixture's tests
 * work on files in a temporary folder, while the stream tests drive the reader and writer in
 * memory with a given IV and salt. The layout they rely on is a 16-byte IV, a 16-byte salt, then
 * AES-256-CBC ciphertext over an 8-byte length, an 8-byte tag, the payload and its SHA-256 digest.
 * Two tests hold that layout against the openssl command line, so reader and writer cannot drift
 * from it together.
 */
#include "game/save/encryption.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "tests/common/test_world.hpp"
#include "tests/game/save/save_test_util.hpp"

namespace {

using hopfill::CipherError;
using hopfill::CryptoHelpException;
using hopfill::Encryption;
using save_test::Bytes;
namespace fs = std::filesystem;

// The stored container_openssl.bin opens only with this phrase, so changing it means making that
// file again. It is also pasted into a single-quoted shell argument below, so it must not contain
// a single quote.
const std::string kPass = "Test pass phrase for fixtures only: 44 chars";

class EncryptionTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing_world::MakeTempDir("hopfill-enc"); }
  void TearDown() override { fs::remove_all(dir_); }
  std::string P(const std::string& name) const { return dir_ + "/" + name; }

  /// Encrypts `payload` into "c.bin" and returns the container.
  Bytes Seal(const Bytes& payload, const std::string& pass = kPass) {
    // Each call overwrites plain.bin and c.bin. A test that needs an earlier container must keep
    // the returned bytes.
    save_test::WriteAll(P("plain.bin"), payload);
    Encryption::EncryptFile(P("plain.bin"), P("c.bin"), pass);
    return save_test::ReadAll(P("c.bin"));
  }
  /// Decrypts `container`; the message of the container check that failed, "" when none.
  std::string Open(const Bytes& container, const std::string& pass = kPass) {
    save_test::WriteAll(P("in.bin"), container);
    try {
      // Only the two container exceptions are turned into text. A std::system_error leaves Open
      // and fails the test, so a file problem cannot pass for a refused container. out.bin stays
      // behind for the caller to inspect.
      Encryption::DecryptFile(P("in.bin"), P("out.bin"), pass);
    } catch (const CryptoHelpException& e) {
      return e.what();
    } catch (const CipherError& e) {
      return std::string("cipher: ") + e.what();
    }
    return "";
  }

  std::string dir_;
};

TEST_F(EncryptionTest, SizesFollowThePayloadAndEveryPayloadComesBack) {
  struct Case {
    std::size_t payload;
    std::size_t container;
  };
  // The size is 32 bytes of IV and salt plus the padded inner record of 16 + payload + 32 bytes.
  // Padding adds 1 to 16 bytes, so a record that already fills its blocks grows by a whole one: 15
  // gives 63, padded to 64, total 96; 16 gives 64, padded to 80, total 112.
  const Case cases[] = {{0, 96},           {1, 96},           {4, 96},
                        {15, 96},          {16, 112},         {17, 112},
                        {131071, 131152},  {131072, 131168},  {131073, 131168},
                        {3 * 131072 + 5, 393312}, {5 * 131072 + 3, 655456}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    const Bytes payload = save_test::Pattern(c.payload, static_cast<std::uint32_t>(c.payload));
    const Bytes container = Seal(payload);
    EXPECT_EQ(container.size(), c.container);
    EXPECT_EQ(Encryption::ContainerSize(c.payload), c.container);
    EXPECT_EQ(Open(container), "");
    EXPECT_EQ(save_test::ReadAll(P("out.bin")), payload);
  }
}

TEST_F(EncryptionTest, TwoEncryptionsDifferAndBothOpen) {
  const Bytes payload = save_test::Pattern(40);
  const Bytes a = Seal(payload);
  const Bytes b = Seal(payload);
  ASSERT_EQ(a.size(), b.size());
  // The IV and the salt are compared apart, because a fresh value in either one alone would
  // already make the containers differ.
  EXPECT_FALSE(std::equal(a.begin(), a.begin() + 16, b.begin())) << "same IV twice";
  EXPECT_FALSE(std::equal(a.begin() + 16, a.begin() + 32, b.begin() + 16)) << "same salt twice";
  EXPECT_NE(a, b);
  for (const Bytes* c : {&a, &b}) {
    EXPECT_EQ(Open(*c), "");
    EXPECT_EQ(save_test::ReadAll(P("out.bin")), payload);
  }
}

TEST_F(EncryptionTest, WrongPassPhraseFailsBeforeAnyByteIsWritten) {
  const Bytes container = Seal(save_test::Pattern(300));
  save_test::WriteAll(P("out.bin"), Bytes(50, 7));  // emptied by the reader, never filled
  EXPECT_EQ(Open(container, "Another pass phrase, also forty-four chars.."), "File destroyed");
  ASSERT_TRUE(fs::exists(P("out.bin")));
  EXPECT_EQ(fs::file_size(P("out.bin")), 0u);
}

TEST_F(EncryptionTest, ChangedBytesAreRefused) {
  const Bytes payload = save_test::Pattern(200);
  const Bytes good = Seal(payload);
  struct Case {
    std::size_t offset;
    const char* what;
    std::string expected;
  };
  // With 200 payload bytes the container has 288. Flipping bit 0 of the IV flips the same bit of
  // the first plain block, so the length reads 201 instead of 200; 201 bytes also need a 288-byte
  // container, so the file size cannot reveal this change. Offset size - 40 lies two blocks before
  // the last one, so the padding still decrypts correctly and the digest has to catch it.
  const Case cases[] = {
      {0, "IV (first block's L and tag)", "File destroyed"},
      {20, "salt (another key)", "File destroyed"},
      {32, "first cipher block", "File destroyed"},
      {32 + 16 + 40, "payload ciphertext", "File destroyed"},
      {good.size() - 40, "digest ciphertext", "File destroyed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bad = good;
    bad[c.offset] ^= 0x01;
    EXPECT_EQ(Open(bad), c.expected);
  }
  // The payload's bytes reach the output before the digest check, garbled around the change.
  Bytes bad = good;
  // This is ciphertext byte 56, in the block that carries payload bytes 32 to 47. CBC garbles that
  // whole block and flips one bit in the next, at payload byte 56; the length stays intact, so the
  // output has its full size but wrong contents.
  bad[32 + 16 + 40] ^= 0x01;
  Open(bad);
  const Bytes out = save_test::ReadAll(P("out.bin"));
  ASSERT_EQ(out.size(), payload.size());
  EXPECT_NE(out, payload);
}

TEST_F(EncryptionTest, ChangingTheLastBlockBreaksThePaddingOrTheDigest) {
  const Bytes good = Seal(save_test::Pattern(20));
  // For 20 payload bytes the last block holds the final 4 digest bytes and 12 padding bytes. A
  // change garbles all 16, so either the cipher's padding check or the digest check may fail
  // first, and the test accepts both.
  for (std::size_t i = good.size() - 16; i < good.size(); ++i) {
    Bytes bad = good;
    bad[i] ^= 0x80;
    EXPECT_NE(Open(bad), "") << "byte " << i;
  }
}

TEST_F(EncryptionTest, EveryTruncationAndEveryExtensionIsRefused) {
  for (std::size_t payloadSize : {std::size_t{4}, std::size_t{70}}) {
    const Bytes good = Seal(save_test::Pattern(payloadSize));
    // The cuts include an empty file, a partial IV or salt, partial cipher blocks and whole
    // missing blocks, so no single check could refuse them all by size alone.
    for (std::size_t keep = 0; keep < good.size(); ++keep) {
      SCOPED_TRACE(keep);
      EXPECT_NE(Open(Bytes(good.begin(), good.begin() + static_cast<long>(keep))), "");
    }
    for (std::size_t extra : {1, 15, 16, 32}) {
      Bytes longer = good;
      longer.insert(longer.end(), extra, 0x5A);
      EXPECT_NE(Open(longer), "") << extra << " bytes added";
    }
  }
}

TEST_F(EncryptionTest, ALengthThatDoesNotFitTheFileIsRefusedBeforeCopying) {
  // An honest container whose inner length field claims more than the file holds: sealed by
  // hand with a known key, so only the length is wrong.
  const Bytes payload = save_test::Pattern(10);
  hopfill::MemorySource src(payload);
  hopfill::MemorySink sink;
  const hopfill::ContainerBlock iv{}, salt{};
  auto deriver = Encryption::PasswordDeriver(kPass);
  Encryption::EncryptStream(src, payload.size(), sink, iv, salt, deriver);
  // Re-encrypt the same inner record with L = 1 GiB.
  hopfill::ContainerKey key{};
  deriver(salt, key);
  Bytes inner(16);
  hopfill::StoreLE64(inner.data(), 1u << 30);
  hopfill::StoreLE64(inner.data() + 8, Encryption::FcTag);
  inner.insert(inner.end(), payload.begin(), payload.end());
  inner.resize(inner.size() + 32);
  // CBC padding can add up to one block. Here 16 + 10 + 32 = 58 bytes become 64: the update call
  // writes 48 and the final call the remaining 16.
  Bytes ct(inner.size() + 16);
  int n1 = 0, n2 = 0;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data());
  EVP_EncryptUpdate(ctx, ct.data(), &n1, inner.data(), static_cast<int>(inner.size()));
  EVP_EncryptFinal_ex(ctx, ct.data() + n1, &n2);
  EVP_CIPHER_CTX_free(ctx);
  ct.resize(static_cast<std::size_t>(n1 + n2));
  // The 32 zero bytes are the same IV and salt that were used above to derive the key and encrypt,
  // so the reader decrypts the record correctly and gets as far as its length.
  Bytes container(32, 0);
  container.insert(container.end(), ct.begin(), ct.end());
  // The digest was left as zeros, so this message also shows that the length is checked before the
  // digest.
  EXPECT_EQ(Open(container), "File size mismatch");
  EXPECT_EQ(fs::file_size(P("out.bin")), 0u);
}

TEST_F(EncryptionTest, OpensAContainerMadeByTheOpensslCommandLine) {
  const std::string dir = save_test::TestData("save");
  Encryption::DecryptFile(dir + "/container_openssl.bin", P("out.bin"), kPass);
  EXPECT_EQ(save_test::ReadAll(P("out.bin")), save_test::ReadAll(dir + "/payload.txt"));
}

TEST_F(EncryptionTest, TheOpensslCommandLineOpensOurContainer) {
  const Bytes payload = save_test::Pattern(1000, 9);
  const Bytes c = Seal(payload);
  const std::string iv = save_test::Hex(c.data(), 16), salt = save_test::Hex(c.data() + 16, 16);
  // The tool gets the key and IV as arguments, so its input must be the bare ciphertext without
  // the 32 leading bytes.
  save_test::WriteAll(P("ct.bin"), Bytes(c.begin() + 32, c.end()));
  std::string key = save_test::Run("openssl kdf -keylen 32 -kdfopt digest:SHA1 -kdfopt 'pass:" +
                                   kPass + "' -kdfopt hexsalt:" + salt +
                                   " -kdfopt iter:1000 PBKDF2");
  // The tool prints the key as hex pairs parted by colons, but -K wants plain hex: 32 bytes make
  // 64 digits.
  key.erase(std::remove_if(key.begin(), key.end(), [](char ch) { return ch == ':' || ch == '\n'; }),
            key.end());
  ASSERT_EQ(key.size(), 64u);
  int status = -1;
  save_test::Run("openssl enc -d -aes-256-cbc -K " + key + " -iv " + iv + " -in '" + P("ct.bin") +
                     "' -out '" + P("inner.bin") + "'",
                 &status);
  ASSERT_EQ(status, 0);
  const Bytes inner = save_test::ReadAll(P("inner.bin"));
  ASSERT_EQ(inner.size(), 16 + payload.size() + 32);
  EXPECT_EQ(hopfill::LoadLE64(inner.data()), payload.size());
  EXPECT_EQ(hopfill::LoadLE64(inner.data() + 8), Encryption::FcTag);
  EXPECT_TRUE(std::equal(payload.begin(), payload.end(), inner.begin() + 16));
  std::uint8_t digest[32];
  unsigned int len = 0;
  EVP_Digest(payload.data(), payload.size(), digest, &len, EVP_sha256(), nullptr);
  EXPECT_TRUE(std::equal(digest, digest + 32, inner.begin() + 16 + static_cast<long>(payload.size())));
}

TEST_F(EncryptionTest, AFailedWriteKeepsThePreviousContainerAndLeavesNoSideFile) {
  const Bytes before = Seal(save_test::Pattern(30));
  // The missing input makes the call fail although c.bin already exists. The old container must
  // survive unchanged, with no temporary file beside it.
  EXPECT_THROW(Encryption::EncryptFile(P("missing.bin"), P("c.bin"), kPass), std::system_error);
  EXPECT_EQ(save_test::ReadAll(P("c.bin")), before);
  EXPECT_EQ(save_test::FilesIn(dir_), (std::vector<std::string>{"c.bin", "plain.bin"}));
}

TEST_F(EncryptionTest, FilesAreOwnerOnly) {
  Seal(save_test::Pattern(5));
  EXPECT_EQ(save_test::Mode(P("c.bin")), 0600u);
  Encryption::DecryptFile(P("c.bin"), P("fresh.bin"), kPass);
  EXPECT_EQ(save_test::Mode(P("fresh.bin")), 0600u);
}

TEST_F(EncryptionTest, FileErrorsAreNotContainerErrors) {
  EXPECT_THROW(Encryption::DecryptFile(P("missing.bin"), P("out.bin"), kPass), std::system_error);
  // The input has to be opened before the output is created, or a missing file would leave an
  // empty out.bin.
  EXPECT_FALSE(fs::exists(P("out.bin")));
  fs::create_directory(P("folder"));
  EXPECT_THROW(Encryption::DecryptFile(P("folder"), P("out.bin"), kPass), std::system_error);
}

/// A source that cannot tell its size (a pipe): the reader then relies on the stream alone.
class StreamOnly final : public hopfill::ByteSource {
 public:
  /// Reads `b` in place: it must outlive the source.
  explicit StreamOnly(const Bytes& b) : inner_(b) {}
  std::size_t Read(std::uint8_t* into, std::size_t count) override {
    // 1000 is not a multiple of 16, so reads end in the middle of cipher blocks and the reader has
    // to join the pieces.
    return inner_.Read(into, std::min<std::size_t>(count, 1000));  // short reads too
  }
  [[nodiscard]] std::optional<std::uint64_t> Remaining() const override { return std::nullopt; }

 private:
  hopfill::MemorySource inner_;
};

TEST(EncryptionStream, WithoutAKnownSizeRoundTripsAndRefusesDamage) {
  const auto deriver = Encryption::PasswordDeriver(kPass);
  const hopfill::ContainerBlock iv{7}, salt{9};
  for (std::size_t size : {std::size_t{0}, std::size_t{5}, std::size_t{131072}, std::size_t{600000}}) {
    SCOPED_TRACE(size);
    const Bytes payload = save_test::Pattern(size, 3);
    hopfill::MemorySource src(payload);
    hopfill::MemorySink sealed;
    Encryption::EncryptStream(src, size, sealed, iv, salt, deriver);
    const Bytes& c = sealed.Bytes();
    ASSERT_EQ(c.size(), Encryption::ContainerSize(size));

    StreamOnly in(c);
    hopfill::MemorySink out;
    Encryption::DecryptStream(in, out, deriver);
    EXPECT_EQ(out.Bytes(), payload);

    // The cuts leave a partial block, drop one whole block, drop three, and leave 31 bytes, one
    // too few for the IV and salt.
    for (std::size_t cut : {std::size_t{1}, std::size_t{16}, std::size_t{48}, c.size() - 31}) {
      const Bytes cutBytes(c.begin(), c.end() - static_cast<long>(cut));
      StreamOnly shorter(cutBytes);
      hopfill::MemorySink ignored;
      bool refused = false;
      try {
        Encryption::DecryptStream(shorter, ignored, deriver);
      } catch (const CryptoHelpException&) {
        refused = true;
      } catch (const CipherError&) {
        refused = true;
      }
      EXPECT_TRUE(refused) << cut << " bytes cut";
    }
  }
}

TEST(EncryptionStream, ASourceThatEndsEarlyOrRunsOnIsAnError) {
  const auto deriver = Encryption::PasswordDeriver(kPass);
  const Bytes payload = save_test::Pattern(50);
  hopfill::MemorySink out;
  hopfill::MemorySource shorter(payload);
  // The size is announced before the data is read: 60 asks for more than the 50 bytes there are,
  // and 40 leaves 10 unread. Both must throw.
  EXPECT_THROW(Encryption::EncryptStream(shorter, 60, out, {}, {}, deriver), std::runtime_error);
  hopfill::MemorySource longer(payload);
  EXPECT_THROW(Encryption::EncryptStream(longer, 40, out, {}, {}, deriver), std::runtime_error);
}

TEST(CheckByteArrays, ComparesCountsAndBytes) {
  // d is a prefix of a, so comparing only the shared bytes would wrongly call them equal.
  const Bytes a{1, 2, 3}, b{1, 2, 3}, c{1, 2, 4}, d{1, 2};
  EXPECT_TRUE(Encryption::CheckByteArrays(a, b));
  EXPECT_FALSE(Encryption::CheckByteArrays(a, c));
  EXPECT_FALSE(Encryption::CheckByteArrays(a, d));
  EXPECT_TRUE(Encryption::CheckByteArrays(Bytes{}, Bytes{}));
}

}  // namespace
