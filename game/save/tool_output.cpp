// The save tool's outputs: a path that is a device, a pipe or "-" is written into and stays what
// it is, a symbolic link keeps pointing where it did (its target is replaced), a folder or the
// input itself is refused, and a regular file is replaced whole through a side file. The decrypt
// also lets nothing reach its output before the whole container is verified.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "engine/io/paths.hpp"
#include "game/save/encryption.hpp"
#include "game/save/save_files.hpp"

namespace hopfill {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path);
}

/// Copies all of `from` (from its start) into `to`.
void CopyAll(int from, int to, const std::string& toPath) {
  if (::lseek(from, 0, SEEK_SET) != 0) Fail("Could not rewind the decrypted payload for", toPath);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(Encryption::BufferSize));
  FdSink sink(to, toPath);
  for (;;) {
    const ssize_t n = ::read(from, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail("Could not read the decrypted payload for", toPath);
    if (n == 0) break;
    sink.Write(buffer.data(), static_cast<std::size_t>(n));
  }
}


/// Where a tool's output goes.
struct ToolOutput {
  enum class Kind { StandardOutput, IntoExisting, Replace } kind = Kind::Replace;
  std::string target;  // Replace: the regular file (maybe missing) a side file is renamed over
};

ToolOutput PlanToolOutput(int inFd, const std::string& inFile, const std::string& outFile) {
  struct stat inStat {};
  if (::fstat(inFd, &inStat) != 0) Fail("Could not read", inFile);
  if (outFile == "-") return {ToolOutput::Kind::StandardOutput, {}};
  struct stat outStat {};
  const bool exists = ::stat(outFile.c_str(), &outStat) == 0;  // follows links
  if (exists && outStat.st_dev == inStat.st_dev && outStat.st_ino == inStat.st_ino) {
    throw std::invalid_argument(inFile + " and " + outFile + " are the same file");
  }
  if (exists && S_ISDIR(outStat.st_mode)) throw std::invalid_argument(outFile + " is a folder");
  if (exists && !S_ISREG(outStat.st_mode)) return {ToolOutput::Kind::IntoExisting, outFile};
  // A symbolic link keeps pointing where it did: the file at the end of its chain is what is
  // replaced (made, when the chain ends at a missing file), never a link along the way.
  std::string error;
  const std::optional<std::string> target = engine::FollowLinks(outFile, error);
  if (!target) throw std::invalid_argument(error);
  return {ToolOutput::Kind::Replace, *target};
}

}  // namespace

void Encryption::EncryptFileAtomically(const std::string& inFile, const std::string& outFile,
                                       const std::string& password) {
  savefiles::UniqueFd in = savefiles::OpenForReading(inFile);
  const ToolOutput plan = PlanToolOutput(in.Get(), inFile, outFile);
  if (plan.kind == ToolOutput::Kind::Replace) {
    EncryptFile(inFile, plan.target, password);
    return;
  }
  FdSource source(in.Get(), inFile);
  const std::optional<std::uint64_t> length = source.Remaining();
  if (!length) throw std::runtime_error("Can only encrypt a regular file: " + inFile);
  ContainerBlock iv{}, salt{};
  GenerateRandomBytes(iv);
  GenerateRandomBytes(salt);
  if (plan.kind == ToolOutput::Kind::StandardOutput) {
    FdSink sink(STDOUT_FILENO, "standard output");
    EncryptStream(source, *length, sink, iv, salt, PasswordDeriver(password));
    return;
  }
  savefiles::UniqueFd out(::open(outFile.c_str(), O_WRONLY | O_CLOEXEC));
  if (!out.Valid()) Fail("Could not open", outFile);
  FdSink sink(out.Get(), outFile);
  EncryptStream(source, *length, sink, iv, salt, PasswordDeriver(password));
  out.Close(outFile);
}

void Encryption::DecryptFileAtomically(const std::string& inFile, const std::string& outFile,
                                       const std::string& password) {
  savefiles::UniqueFd in = savefiles::OpenForReading(inFile);
  FdSource source(in.Get(), inFile);
  const KeyDeriver deriver = PasswordDeriver(password);

  const ToolOutput plan = PlanToolOutput(in.Get(), inFile, outFile);
  if (plan.kind != ToolOutput::Kind::Replace) {
    // A device or a pipe cannot be replaced: the payload waits in memory until it is verified.
    savefiles::UniqueFd held(::memfd_create("hopfill-decrypt", MFD_CLOEXEC));
    if (!held.Valid()) Fail("Could not hold the payload for", outFile);
    FdSink sink(held.Get(), outFile);
    DecryptStream(source, sink, deriver);
    if (plan.kind == ToolOutput::Kind::StandardOutput) {
      CopyAll(held.Get(), STDOUT_FILENO, "standard output");
      return;
    }
    savefiles::UniqueFd out(::open(outFile.c_str(), O_WRONLY | O_CLOEXEC));
    if (!out.Valid()) Fail("Could not open", outFile);
    CopyAll(held.Get(), out.Get(), outFile);
    out.Close(outFile);
    return;
  }
  savefiles::SideFile side(plan.target);
  FdSink sink(side.Fd(), side.Path());
  DecryptStream(source, sink, deriver);
  side.Commit();
}

}  // namespace hopfill
