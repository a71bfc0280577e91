// The save payload readers of the counter, the level progression and the level results on
// arbitrary payloads: a short payload is refused before anything changes, a long one reads its
// first value; the results take a payload whole or change nothing.
#include <cstdint>
#include <cstring>

#include "game/progress/level_results.hpp"
#include "game/save/resource.hpp"

namespace {

struct Counter : hopfill::Resource {
  using Resource::ReadData;
  using Resource::WriteData;
};
struct Progress : hopfill::LevelProgression {
  using LevelProgression::ReadData;
};
struct Results : hopfill::LevelResults {
  using LevelResults::ReadData;
  using LevelResults::WriteData;
};

// The results reader refuses a payload with nothing applied, or takes records it writes back as
// the very bytes it read.
void CheckResults(const std::uint8_t* data, std::size_t size) {
  Results r;
  hopfill::MemorySource in({data, size});
  hopfill::BinaryReader reader(in);
  try {
    r.ReadData(reader);
  } catch (const hopfill::EndOfDataError&) {
    if (!r.All().empty()) __builtin_trap();
    return;
  }
  hopfill::MemorySink sink;
  hopfill::BinaryWriter writer(sink);
  r.WriteData(writer);
  const auto& written = sink.Bytes();
  if (written.size() > size || std::memcmp(written.data(), data, written.size()) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CheckResults(data, size);
  Counter c;
  Progress p;
  std::int32_t expected = 0;
  if (size >= 4) std::memcpy(&expected, data, 4);  // little-endian machine
  for (int which = 0; which < 2; ++which) {
    hopfill::MemorySource in({data, size});
    hopfill::BinaryReader reader(in);
    try {
      if (which == 0) {
        c.ReadData(reader);
      } else {
        p.ReadData(reader);
      }
    } catch (const hopfill::EndOfDataError&) {
      if (size >= 4) __builtin_trap();
      if (c.Amount() != 0 || p.CurrentLevel() != 1) __builtin_trap();  // nothing applied
      continue;
    }
    if (size < 4) __builtin_trap();
  }
  if (size >= 4 && (c.Amount() != expected || p.CurrentLevel() != expected)) __builtin_trap();
  // What was read writes back as the same four bytes.
  hopfill::MemorySink sink;
  hopfill::BinaryWriter writer(sink);
  c.WriteData(writer);
  if (size >= 4 && std::memcmp(sink.Bytes().data(), data, 4) != 0) __builtin_trap();
  return 0;
}
