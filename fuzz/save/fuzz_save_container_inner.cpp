// The container's inner layer: the fuzz bytes (after a 4-byte header naming the byte to change)
// are sealed as a payload, read back whole, then read again with one byte changed, which must
// be refused. The key is derived once per process.
#include <cstdint>
#include <cstring>

#include "game/save/encryption.hpp"

namespace {

const hopfill::ContainerBlock kIv = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const hopfill::ContainerBlock kSalt = {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};

void FastKey(const hopfill::ContainerBlock& salt, hopfill::ContainerKey& key) {
  static const hopfill::ContainerKey cached = [] {
    hopfill::ContainerKey k{};
    hopfill::Encryption::DeriveContainerKey("Fuzzing pass phrase, forty-four characters..", kSalt, k);
    return k;
  }();
  key = cached;
  // Another salt gives another key, as the real derivation would.
  if (salt != kSalt) {
    for (std::size_t i = 0; i < key.size(); ++i) key[i] ^= static_cast<std::uint8_t>(salt[i % 16] ^ kSalt[i % 16]);
  }
}

bool Refused(const std::vector<std::uint8_t>& container, std::vector<std::uint8_t>* payload) {
  hopfill::MemorySource in(container);
  hopfill::MemorySink out;
  try {
    hopfill::Encryption::DecryptStream(in, out, FastKey);
  } catch (const hopfill::CryptoHelpException&) {
    return true;
  } catch (const hopfill::CipherError&) {
    return true;
  }
  if (payload) *payload = std::move(out.Bytes());
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  std::uint32_t where = 0;
  std::memcpy(&where, data, 4);
  const std::uint8_t flip = data[4] == 0 ? 1 : data[4];
  const std::uint8_t* payload = data + 5;
  const std::size_t length = size - 5;

  hopfill::MemorySource src({payload, length});
  hopfill::MemorySink sealed;
  hopfill::Encryption::EncryptStream(src, length, sealed, kIv, kSalt, FastKey);
  std::vector<std::uint8_t>& container = sealed.Bytes();
  if (container.size() != hopfill::Encryption::ContainerSize(length)) __builtin_trap();

  std::vector<std::uint8_t> back;
  if (Refused(container, &back)) __builtin_trap();
  if (back.size() != length || (length > 0 && std::memcmp(back.data(), payload, length) != 0)) {
    __builtin_trap();
  }
  container[where % container.size()] ^= flip;
  if (!Refused(container, nullptr)) __builtin_trap();
  return 0;
}
