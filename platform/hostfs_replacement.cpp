// The replacement of a file, written in full beside it and renamed over it,
// with the temporary files that signal clean-up removes; and the locks
// between programs that rewrite the same file.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

#include "platform/exit_hooks.h"
#include "platform/hostfs.h"
#include "platform/hostfs_calls.h"

namespace hostfs {
namespace {

// ---- The temporary files of replacements in progress, where a signal
// handler can reach them: fixed buffers, each filled before it is marked in
// use and marked free only once its file is gone or renamed.

struct PendingTemporary {
  std::array<char, 4096> path{};
  volatile sig_atomic_t used = 0;
};
std::array<PendingTemporary, 8> g_pending_temporaries;
// Numbers the temporary files of this process.
unsigned g_temporary_serial = 0;

void TrackTemporary(const std::string& path) {
  for (PendingTemporary& slot : g_pending_temporaries) {
    if (slot.used || path.size() >= slot.path.size()) continue;
    std::memcpy(slot.path.data(), path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.used = 1;
    return;
  }
}

void UntrackTemporary(const std::string& path) {
  for (PendingTemporary& slot : g_pending_temporaries)
    if (slot.used && path == slot.path.data()) slot.used = 0;
}

// The exit hook, run from signal handlers: unlink is async-signal-safe.
void RemovePendingReplacementsNow() noexcept {
  for (PendingTemporary& slot : g_pending_temporaries) {
    if (!slot.used) continue;
    ::unlink(slot.path.data());
    slot.used = 0;
  }
}

// as the process may: one that is not root cannot give a file away, but may
// keep a group it belongs to. Only other failures count; errno tells them.
bool KeepOwner(int fd, const struct stat& old) {
  if (HostChown(fd, old.st_uid, old.st_gid) == 0) return true;
  // EINVAL: an owner that this user namespace cannot name.
  if (errno != EPERM && errno != EINVAL) return false;
  if (HostChown(fd, static_cast<uid_t>(-1), old.st_gid) == 0) return true;
  return errno == EPERM || errno == EINVAL;
}

// A renamed file's new name is in its directory, which a crash could lose
// unless the directory is synced as well. A directory that the user may
// write but not read cannot be opened to sync, nor can every file system
// sync one (EINVAL): the rename then stands as it is.
int SyncDirectory(const std::string& directory) {
  const int fd = HostOpenDirectoryHandle(directory);
  if (fd < 0)
    return errno == EACCES || errno == EPERM ? kOk : ErrorForErrno(errno, true);
  const int error =
      HostSync(fd) == 0 || errno == EINVAL ? kOk : ErrorForErrno(errno, true);
  // Opened only to be synced: its close has nothing left to lose.
  HostClose(fd);
  return error;
}

}  // namespace

Replacement::~Replacement() { Abandon(); }

Replacement::Replacement(Replacement&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      left_behind_(std::move(other.left_behind_)),
      handle_(std::exchange(other.handle_, -1)),
      replaced_(other.replaced_) {
  other.temporary_.clear();
}

Replacement& Replacement::operator=(Replacement&& other) noexcept {
  if (this != &other) {
    Abandon();
    target_ = std::move(other.target_);
    temporary_ = std::move(other.temporary_);
    left_behind_ = std::move(other.left_behind_);
    handle_ = std::exchange(other.handle_, -1);
    replaced_ = other.replaced_;
    other.temporary_.clear();
  }
  return *this;
}

int Replacement::Begin(const Target& target) {
  target_ = target.host_path;
  replaced_ = false;
  left_behind_.clear();
  struct stat info {};
  unsigned mode = 0;  // the old file's permissions; 0: as a new file
  if (target.exists) {
    if (HostStat(target.host_path, info) != 0)
      return ErrorForErrno(errno, false);
    // A read-only file may not be replaced, although its directory would let
    // a rename through.
    if (HostWritable(target.host_path) != 0) return ErrorForErrno(errno, false);
    mode = static_cast<unsigned>(info.st_mode & 07777);
  }
  const std::string directory = DirectoryOf(target.host_path);
  // In place before the first temporary file exists, for a signal to find.
  AddExitHook(RemovePendingReplacementsNow);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name =
        Join(directory, ".dicewright-" + std::to_string(::getpid()) + "-" +
                            std::to_string(++g_temporary_serial) + ".tmp");
    // A signal that ends the process arrives only once the new file is
    // tracked, so that its handler finds the file to remove.
    sigset_t ending;
    sigset_t previous;
    sigemptyset(&ending);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
      sigaddset(&ending, signal_number);
    sigprocmask(SIG_BLOCK, &ending, &previous);
    const int fd = HostOpen(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                            target.exists ? 0600 : 0666);
    const int open_error = errno;
    if (fd >= 0) TrackTemporary(name);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    errno = open_error;
    if (fd >= 0) {
      temporary_ = name;
      handle_ = fd;
      // The owner first: giving a file away clears its set-id bits, which
      // the mode then puts back.
      if ((target.exists && !KeepOwner(fd, info)) ||
          (mode != 0 && HostChmod(fd, mode) != 0)) {
        const int error = ErrorForErrno(errno, false);
        Abandon();
        return error;
      }
      return kOk;
    }
    if (errno != EEXIST) return ErrorForErrno(errno, true);
  }
  return kAccessError;
}

int Replacement::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = HostWrite(handle_, bytes.data(), bytes.size());
    if (n < 0) return ErrorForErrno(errno, false);
    // A disk that takes nothing would otherwise be asked for ever.
    if (n == 0) return kDeviceIoError;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return kOk;
}

int Replacement::Commit() {
  // The data must be on the disk before the name points at it, or a crash
  // could leave an empty file where the old one was.
  int error = HostSync(handle_) == 0 ? kOk : ErrorForErrno(errno, false);
  if (HostClose(handle_) != 0 && error == kOk)
    error = ErrorForErrno(errno, false);
  handle_ = -1;
  if (error == kOk && HostRename(temporary_, target_) != 0)
    error = ErrorForErrno(errno, false);
  if (error != kOk) {
    RemoveTemporary();
    return error;
  }
  UntrackTemporary(temporary_);
  temporary_.clear();
  replaced_ = true;
  return SyncDirectory(DirectoryOf(target_));
}

void Replacement::Abandon() {
  if (handle_ >= 0) HostClose(handle_);
  handle_ = -1;
  RemoveTemporary();
}

void Replacement::RemoveTemporary() {
  if (temporary_.empty()) return;
  if (HostUnlink(temporary_) != 0 && errno != ENOENT) left_behind_ = temporary_;
  UntrackTemporary(temporary_);
  temporary_.clear();
}

Target HostTarget(const std::string& host_path) {
  Target target;
  if (host_path.empty() || host_path.back() == '/') {
    target.error = kBadFileName;
    return target;
  }
  // The replacement's temporary file goes into the directory before the
  // last "/".
  target.host_path =
      host_path.find('/') == std::string::npos ? "./" + host_path : host_path;
  struct stat info;
  if (HostStat(target.host_path, info) != 0) {
    // A missing directory on the way shows when the temporary file is made.
    if (errno != ENOENT) target.error = ErrorForErrno(errno, true);
    return target;
  }
  if (!S_ISREG(info.st_mode)) {
    target.error = kAccessError;
    return target;
  }
  std::unique_ptr<char, decltype(&std::free)> real(
      ::realpath(target.host_path.c_str(), nullptr), &std::free);
  if (real) target.host_path = real.get();
  target.exists = true;
  target.id = {static_cast<std::uint64_t>(info.st_dev),
               static_cast<std::uint64_t>(info.st_ino)};
  return target;
}

// ---- Locks between programs

DirectoryLock::~DirectoryLock() { Release(); }

void DirectoryLock::Release() {
  if (handle_ >= 0) HostClose(handle_);
  handle_ = -1;
}

int DirectoryLock::Take(const std::string& host_directory, const Waits& waits,
                        const std::function<void()>& waiting) {
  const int fd = HostOpenDirectoryHandle(host_directory);
  if (fd < 0) return ErrorForErrno(errno, true);
  constexpr auto kRetry = std::chrono::milliseconds(25);
  const auto start = std::chrono::steady_clock::now();
  bool noticed = false;
  for (;;) {
    if (HostLock(fd) == 0) break;
    // A file system that keeps no locks cannot be waited on.
    if (errno == ENOLCK || errno == EOPNOTSUPP) break;
    if (errno != EWOULDBLOCK) {
      const int error = ErrorForErrno(errno, true);
      HostClose(fd);
      return error;
    }
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
    if (waited >= waits.give_up_after_ms) {
      HostClose(fd);
      return kDeviceTimeout;
    }
    if (!noticed && waited >= waits.notice_after_ms) {
      noticed = true;
      waiting();
    }
    std::this_thread::sleep_for(kRetry);
  }
  handle_ = fd;
  return kOk;
}

}  // namespace hostfs
