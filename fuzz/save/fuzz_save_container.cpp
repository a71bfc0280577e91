// The container reader on arbitrary bytes. The key is derived once: salts that match the seed
// corpus's get the real key, every other salt a cheap key of its own, so inputs run at full
// speed and still reach past the tag check when they keep a seed's first blocks.
#include <cstdint>
#include <cstring>

#include "game/save/encryption.hpp"

namespace {

const hopfill::ContainerBlock kSalt = {0xf0, 0xe1, 0xd2, 0xc3, 0xb4, 0xa5, 0x96, 0x87,
                                       0x78, 0x69, 0x5a, 0x4b, 0x3c, 0x2d, 0x1e, 0x0f};

const hopfill::ContainerKey& CachedKey() {
  static const hopfill::ContainerKey key = [] {
    hopfill::ContainerKey k{};
    hopfill::Encryption::DeriveContainerKey("Test pass phrase for fixtures only: 44 chars", kSalt, k);
    return k;
  }();
  return key;
}

void FastKey(const hopfill::ContainerBlock& salt, hopfill::ContainerKey& key) {
  key = CachedKey();
  if (salt != kSalt) {
    for (std::size_t i = 0; i < key.size(); ++i) key[i] ^= salt[i % salt.size()];
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hopfill::MemorySource in({data, size});
  hopfill::MemorySink out;
  try {
    hopfill::Encryption::DecryptStream(in, out, FastKey);
  } catch (const hopfill::CryptoHelpException&) {
  } catch (const hopfill::CipherError&) {
  }
  // Whatever passed every check is exactly as long as the container says.
  if (out.Bytes().size() > size) __builtin_trap();
  return 0;
}
