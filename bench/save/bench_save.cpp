// A Save of a 4-byte counter against its unavoidable core, in the same run and on the same disk:
// one PBKDF2 derivation of 1000 iterations plus the durable replace of a file of the container's
// size (write a new file, flush it, rename it over the old one, flush the folder). The save also
// writes and reads the temporary file, encrypts and digests; the goal is at most 1.15 times that
// baseline. BM_Pbkdf2 alone shows how much of either is the derivation.
//
//   build/release/bench/bench_save            (prints the ratios of the medians after the table)
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/io/paths.hpp"
#include "game/save/encryption.hpp"
#include "game/save/resource.hpp"

namespace {

const std::string kPass = "Benchmark pass phrase, forty-four characters";

/// One key derivation from a new salt, as every save makes.
struct FreshKey {
  hopfill::ContainerBlock salt{};
  hopfill::ContainerKey key{};
  void Derive() {
    hopfill::Encryption::GenerateRandomBytes(salt);
    hopfill::Encryption::DeriveContainerKey(kPass, salt, key);
    benchmark::DoNotOptimize(key);
  }
};

void BM_Pbkdf2(benchmark::State& state) {
  FreshKey fresh;
  for (auto _ : state) {
    fresh.Derive();
  }
}
BENCHMARK(BM_Pbkdf2)->Unit(benchmark::kMicrosecond);

/// The folder both file benchmarks write in: the same disk for the save and its baseline.
std::filesystem::path BenchDir() {
  const auto dir = std::filesystem::temp_directory_path() / "hopfill-bench-save";
  std::filesystem::create_directories(dir);
  return dir;
}

/// What no save can do without: one key derivation, and a container-sized file made durable in
/// place of the previous one, by plain system calls.
void BM_Pbkdf2AndDurableReplace(benchmark::State& state) {
  const auto dir = BenchDir();
  const std::string target = (dir / "baseline").string(), side = (dir / "baseline.new").string();
  const std::size_t size = hopfill::Encryption::ContainerSize(4);
  std::vector<std::uint8_t> bytes(size, 0x5A);
  FreshKey fresh;
  for (auto _ : state) {
    fresh.Derive();
    const int fd = ::open(side.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), size) != static_cast<ssize_t>(size) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(side.c_str(), target.c_str()) != 0) {
      state.SkipWithError("the baseline's file could not be written");
      break;
    }
    const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || ::fsync(folder) != 0 || ::close(folder) != 0) {
      state.SkipWithError("the baseline's folder could not be flushed");
      break;
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Pbkdf2AndDurableReplace)->Unit(benchmark::kMicrosecond);

/// The container alone, in memory: key derivation, cipher and digest of a 4-byte payload. What
/// BM_SaveCounter spends beyond this is the file system's (temporary file, side file, two
/// flushes to disk, rename).
void BM_SealCounterInMemory(benchmark::State& state) {
  const std::uint8_t payload[4] = {1, 2, 3, 4};
  const auto deriver = hopfill::Encryption::PasswordDeriver(kPass);
  hopfill::ContainerBlock iv{}, salt{};
  for (auto _ : state) {
    hopfill::Encryption::GenerateRandomBytes(iv);
    hopfill::Encryption::GenerateRandomBytes(salt);
    hopfill::MemorySource in(payload);
    hopfill::MemorySink out;
    hopfill::Encryption::EncryptStream(in, sizeof payload, out, iv, salt, deriver);
    benchmark::DoNotOptimize(out.Bytes().data());
  }
}
BENCHMARK(BM_SealCounterInMemory)->Unit(benchmark::kMicrosecond);

void BM_SaveCounter(benchmark::State& state) {
  const auto dir = BenchDir();
  engine::Paths::SetPersistentDataDir(dir.string());
  hopfill::Saveable::SetPassword(kPass);
  engine::Log::SetStderrEnabled(false);
  hopfill::Resource counter;
  counter.SetName("BenchCounter");
  counter.OnEnable();
  std::int32_t v = 0;
  for (auto _ : state) {
    counter.SetAmount(++v % 1000000);
    engine::Log::Clear();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveCounter)->Unit(benchmark::kMicrosecond);

/// Keeps each benchmark's real time per iteration so the ratio can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      // With repetitions, the median stands for the benchmark.
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      times[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  // A flush's latency drifts with whatever else the disk is doing, so the save and its baseline
  // are compared over interleaved repetitions (their medians) unless the command line says
  // otherwise: flags given later win.
  std::vector<char*> args{argv[0]};
  char repetitions[] = "--benchmark_repetitions=5";
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  char aggregates[] = "--benchmark_report_aggregates_only=true";
  args.insert(args.end(), {repetitions, interleave, aggregates});
  args.insert(args.end(), argv + 1, argv + argc);
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto save = reporter.times.find("BM_SaveCounter");
  const auto kdf = reporter.times.find("BM_Pbkdf2");
  const auto durable = reporter.times.find("BM_Pbkdf2AndDurableReplace");
  if (save != reporter.times.end() && durable != reporter.times.end() && durable->second > 0) {
    std::printf("BM_SaveCounter / BM_Pbkdf2AndDurableReplace = %.2f (goal: at most 1.15)\n",
                save->second / durable->second);
  }
  const auto seal = reporter.times.find("BM_SealCounterInMemory");
  if (kdf != reporter.times.end() && kdf->second > 0) {
    if (save != reporter.times.end()) {
      std::printf("BM_SaveCounter / BM_Pbkdf2 = %.2f\n", save->second / kdf->second);
    }
    if (seal != reporter.times.end()) {
      std::printf("BM_SealCounterInMemory / BM_Pbkdf2 = %.2f\n", seal->second / kdf->second);
    }
  }
  benchmark::Shutdown();
  return 0;
}
