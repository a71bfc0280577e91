// Saves a counter again and again until it is killed, writing each value to the descriptor it
// was given before the save of that value begins. It first writes INT32_MIN once it is running
// (process start-up, slow under the sanitizers, is not what the test is about), then loads.
//   save_crash_child SAVE_DIR FD PASS_PHRASE
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/log.hpp"
#include "engine/io/paths.hpp"
#include "game/save/resource.hpp"
#include "game/save/save_folder_lock.hpp"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  engine::Log::SetStderrEnabled(false);
  engine::Log::SetCapacity(16);
  engine::Paths::SetPersistentDataDir(argv[1]);
  const int announce = std::atoi(argv[2]);
  hopfill::Saveable::SetPassword(argv[3]);
  // As the game does: the folder is this run's until it ends.
  const auto lock = hopfill::SaveFolderLock::Acquire(argv[1], hopfill::SaveFolderLock::kForever);
  if (!lock.Held()) return 4;
  const std::int32_t ready = INT32_MIN;
  if (::write(announce, &ready, sizeof ready) != sizeof ready) return 3;
  hopfill::Resource r;
  r.SetName("Crash");
  r.OnEnable();
  for (;;) {
    const std::int32_t next = r.Amount() + 1;
    if (::write(announce, &next, sizeof next) != sizeof next) return 3;
    r.SetAmount(next);
  }
}
