// The tool's decrypt: nothing reaches the output before the whole container is verified.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "game/save/encryption.hpp"
#include "game/save/save_files.hpp"

namespace hopfill {
namespace {

namespace fs = std::filesystem;

// Takes errno as it stands on entry, so call it straight after the failed system call.
[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path);
}

/// Copies all of `from` (from its start) into `to`.
void CopyAll(int from, int to, const std::string& toPath) {
  // Writing the payload left the offset at its end; without the rewind the first read would return
  // 0 and nothing would be copied.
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

}  // namespace

// DecryptStream writes to its sink as it goes and checks the digest only at the end, so its output
// must be held back until it returns. A regular or new file gets it through a side file that
// replaces the target on Commit; standard output, devices and pipes get it copied from memory.
void Encryption::DecryptFileAtomically(const std::string& inFile, const std::string& outFile,
                                       const std::string& password) {
  savefiles::UniqueFd in = savefiles::OpenForReading(inFile);
  struct stat inStat {};
  if (::fstat(in.Get(), &inStat) != 0) Fail("Could not read", inFile);
  FdSource source(in.Get(), inFile);
  const KeyDeriver deriver = PasswordDeriver(password);

  const bool toStdout = outFile == "-";
  struct stat outStat {};
  const bool exists = !toStdout && ::stat(outFile.c_str(), &outStat) == 0;  // follows links
  // Device and inode together identify a file, so this also catches the input reached through a
  // link or another spelling of its path.
  if (exists && outStat.st_dev == inStat.st_dev && outStat.st_ino == inStat.st_ino) {
    throw std::invalid_argument(inFile + " and " + outFile + " are the same file");
  }
  if (exists && S_ISDIR(outStat.st_mode)) {
    throw std::invalid_argument(outFile + " is a folder");
  }

  if (toStdout || (exists && !S_ISREG(outStat.st_mode))) {
    // A device or a pipe cannot be replaced: the payload waits in memory until it is verified.
    savefiles::UniqueFd held(::memfd_create("hopfill-decrypt", MFD_CLOEXEC));
    if (!held.Valid()) Fail("Could not hold the payload for", outFile);
    FdSink sink(held.Get(), outFile);
    DecryptStream(source, sink, deriver);
    if (toStdout) {
      CopyAll(held.Get(), STDOUT_FILENO, "standard output");
      return;
    }
    // Opened only after DecryptStream has returned, so a container that fails to verify leaves the
    // device or pipe unopened. There is no O_CREAT, as the target was found to exist.
    savefiles::UniqueFd out(::open(outFile.c_str(), O_WRONLY | O_CLOEXEC));
    if (!out.Valid()) Fail("Could not open", outFile);
    CopyAll(held.Get(), out.Get(), outFile);
    out.Close(outFile);
    return;
  }

  // A symbolic link keeps pointing where it did: its target is what is replaced.
  std::string target = outFile;
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(outFile, ec))) {
    const fs::path link = fs::read_symlink(outFile, ec);
    if (!ec) {
      // canonical needs an existing target, so a dangling link is followed one step by hand:
      // out/link pointing to data.bin gives out/data.bin, while an absolute link target replaces
      // the folder part. If resolving fails, target stays outFile.
      const fs::path resolved =
          exists ? fs::canonical(outFile, ec) : fs::path(outFile).parent_path() / link;
      if (!ec) target = resolved.string();
    }
  }
  savefiles::SideFile side(target);
  FdSink sink(side.Fd(), side.Path());
  DecryptStream(source, sink, deriver);
  // A throw from DecryptStream skips this, so a damaged container does not replace the target.
  side.Commit();
}

}  // namespace hopfill
