// The system calls of the file operations, each through the fault seam so
// that a test can fail any of them, and the file operations that need no
// DOS name: reading a file, removing one, the free space.
#include "platform/hostfs_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/fault_seam.h"
#include "platform/hostfs.h"

namespace hostfs {
namespace {

struct Fault {
  int countdown = 0;
  int error = 0;
};
std::array<Fault, kOperations> g_faults;
std::array<int, kOperations> g_counts;

}  // namespace

int FaultOf(Operation operation) {
  ++g_counts[static_cast<std::size_t>(operation)];
  Fault& fault = g_faults[static_cast<std::size_t>(operation)];
  if (fault.countdown == 0 || --fault.countdown > 0) return 0;
  return fault.error;
}

bool Faulted(Operation operation) {
  const int error = FaultOf(operation);
  if (error == 0) return false;
  errno = error;
  return true;
}

int HostOpen(const std::string& path, int flags, mode_t mode) {
  return Retried([&] {
    return Faulted(Operation::Open) ? -1 : ::open(path.c_str(), flags, mode);
  });
}

int HostWritable(const std::string& path) {
  return Retried([&] {
    return Faulted(Operation::Open) ? -1 : ::access(path.c_str(), W_OK);
  });
}

DIR* HostOpenDirectory(const std::string& path) {
  if (Faulted(Operation::OpenDirectory)) return nullptr;
  return ::opendir(path.c_str());
}

int HostOpenDirectoryHandle(const std::string& path) {
  return Retried([&] {
    return Faulted(Operation::OpenDirectory)
               ? -1
               : ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  });
}

ssize_t HostRead(int fd, char* buffer, std::size_t size) {
  return Retried([&] {
    return Faulted(Operation::Read) ? ssize_t{-1} : ::read(fd, buffer, size);
  });
}

ssize_t HostWrite(int fd, const char* bytes, std::size_t size) {
  return Retried([&]() -> ssize_t {
    switch (const int fault = FaultOf(Operation::Write)) {
      case 0:
        return ::write(fd, bytes, size);
      case kShortWrite:
        return ::write(fd, bytes, size > 1 ? size / 2 : size);
      case kWriteNothing:
        return 0;
      default:
        errno = fault;
        return -1;
    }
  });
}

int HostSync(int fd) {
  return Retried([&] { return Faulted(Operation::Sync) ? -1 : ::fsync(fd); });
}

int HostChown(int fd, uid_t owner, gid_t group) {
  return Retried([&] {
    return Faulted(Operation::Chown) ? -1 : ::fchown(fd, owner, group);
  });
}

int HostChmod(int fd, mode_t mode) {
  return Retried(
      [&] { return Faulted(Operation::Chmod) ? -1 : ::fchmod(fd, mode); });
}

int HostStat(const std::string& path, struct stat& info) {
  return Faulted(Operation::Stat) ? -1 : ::stat(path.c_str(), &info);
}

int HostLstat(const std::string& path, struct stat& info) {
  return Faulted(Operation::Stat) ? -1 : ::lstat(path.c_str(), &info);
}

ssize_t HostReadLink(const std::string& path, char* buffer, std::size_t size) {
  return Faulted(Operation::Stat) ? ssize_t{-1}
                                  : ::readlink(path.c_str(), buffer, size);
}

int HostFstat(int fd, struct stat& info) {
  return Faulted(Operation::Stat) ? -1 : ::fstat(fd, &info);
}

int HostLock(int fd) {
  return Retried([&] {
    return Faulted(Operation::Lock) ? -1 : ::flock(fd, LOCK_EX | LOCK_NB);
  });
}

int HostRename(const std::string& from, const std::string& to) {
  return Retried([&] {
    return Faulted(Operation::Rename) ? -1
                                      : std::rename(from.c_str(), to.c_str());
  });
}

// Never retried: Linux releases the handle even when close fails, and a
// retry could close a handle that another open has taken meanwhile. An
// interrupted close has closed the file all the same, and a written file was
// synced before it, so EINTR is no failure.
int HostClose(int fd) {
  const bool faulted = Faulted(Operation::Close);
  const int saved = errno;
  int result = ::close(fd);
  if (faulted) {
    errno = saved;
    result = -1;
  }
  return result != 0 && errno == EINTR ? 0 : result;
}

int HostUnlink(const std::string& path) {
  return Retried(
      [&] { return Faulted(Operation::Remove) ? -1 : ::unlink(path.c_str()); });
}

std::string RealPathOr(const std::string& path, std::string otherwise) {
  std::unique_ptr<char, decltype(&std::free)> real(
      ::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::move(otherwise);
}

FileId IdFrom(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev),
          static_cast<std::uint64_t>(info.st_ino)};
}

EntryStat StatEntry(const std::string& path) {
  EntryStat entry;
  if (HostLstat(path, entry.info) != 0)
    entry.error = ErrorForErrno(errno, false);
  else
    entry.regular = S_ISREG(entry.info.st_mode);
  return entry;
}

std::string Join(const std::string& directory, const std::string& name) {
  return directory == "/" ? "/" + name : directory + "/" + name;
}

std::string DirectoryOf(const std::string& host_path) {
  const std::size_t slash = host_path.rfind('/');
  return slash == 0 ? "/" : host_path.substr(0, slash);
}

FreeSpace FreeSpaceOf(const std::string& host_directory) {
  FreeSpace space;
  struct statvfs info;
  if (::statvfs(host_directory.c_str(), &info) != 0) {
    space.error = ErrorForErrno(errno, true);
    return space;
  }
  space.bytes = static_cast<std::uint64_t>(info.f_bavail) *
                static_cast<std::uint64_t>(info.f_frsize);
  return space;
}

int RemoveFile(const std::string& host_path) {
  return HostUnlink(host_path) == 0 ? kOk : ErrorForErrno(errno, false);
}

// ---- Files

Opened OpenForReading(const std::string& host_path) {
  Opened opened;
  // Without O_NONBLOCK a pipe would wait for a writer before it could be
  // looked at; only a regular file is a file to read.
  const int fd = HostOpen(host_path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    opened.error = ErrorForErrno(errno, false);
    return opened;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    opened.error = ErrorForErrno(errno, false);
    ::close(fd);
    return opened;
  }
  if (!S_ISREG(info.st_mode)) {
    opened.error = kAccessError;
    ::close(fd);
    return opened;
  }
  // Reads of a regular file never wait; the flag goes all the same, so the
  // handle reads as any other.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  opened.handle = fd;
  opened.size = static_cast<std::uint64_t>(info.st_size);
  return opened;
}

ReadResult ReadSome(int handle, char* buffer, std::size_t size) {
  ReadResult result;
  const ssize_t n = HostRead(handle, buffer, size);
  if (n < 0)
    result.error = ErrorForErrno(errno, false);
  else
    result.count = static_cast<std::size_t>(n);
  return result;
}

int CloseFile(int handle) {
  return HostClose(handle) == 0 ? kOk : ErrorForErrno(errno, false);
}

// ---- Fault seam

void InjectFault(Operation operation, int nth, int error) {
  g_faults[static_cast<std::size_t>(operation)] = {nth, error};
}

void ClearFaults() {
  g_faults.fill({});
  g_counts.fill(0);
}

int OperationCount(Operation operation) {
  return g_counts[static_cast<std::size_t>(operation)];
}

}  // namespace hostfs
