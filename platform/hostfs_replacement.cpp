// The replacement of a file, written in full beside it and renamed over it,
// with the temporary files that signal clean-up removes; and the locks
// between programs that rewrite the same file.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/exit_hooks.h"
#include "platform/hostfs.h"
#include "platform/hostfs_calls.h"

namespace hostfs {
namespace {

// ---- The temporary files of replacements in progress, where a signal
// handler can reach them: fixed buffers, each filled before it is marked in
// use and marked free only once its file is gone or renamed. The buffers
// come in chunks, linked in once filled and never freed, so that the table
// grows while a handler may walk it at any moment.

struct PendingTemporary {
  std::array<char, PATH_MAX> path{};
  volatile sig_atomic_t used = 0;
};
struct PendingChunk {
  std::array<PendingTemporary, 8> slots{};
  std::atomic<PendingChunk*> next{nullptr};
};
static_assert(std::atomic<PendingChunk*>::is_always_lock_free,
              "a signal handler reads the links");
PendingChunk g_pending_temporaries;
// Numbers the temporary files of this process.
unsigned g_temporary_serial = 0;

// False when the file cannot be tracked: a path the table cannot hold, or
// no memory for another chunk. Pre: the ending signals are blocked.
bool TrackTemporary(const std::string& path) {
  if (path.size() >= PATH_MAX) return false;
  for (PendingChunk* chunk = &g_pending_temporaries;;) {
    for (PendingTemporary& slot : chunk->slots) {
      if (slot.used) continue;
      std::memcpy(slot.path.data(), path.c_str(), path.size() + 1);
      std::atomic_signal_fence(std::memory_order_seq_cst);
      slot.used = 1;
      return true;
    }
    PendingChunk* next = chunk->next.load();
    if (next == nullptr) {
      next = new (std::nothrow) PendingChunk;
      if (next == nullptr) return false;
      chunk->next.store(next);
    }
    chunk = next;
  }
}

template <class Visit>
void ForEachPending(Visit&& visit) noexcept {
  for (PendingChunk* chunk = &g_pending_temporaries; chunk != nullptr;
       chunk = chunk->next.load())
    for (PendingTemporary& slot : chunk->slots)
      if (slot.used) visit(slot);
}

void UntrackTemporary(const std::string& path) {
  ForEachPending([&](PendingTemporary& slot) {
    if (path == slot.path.data()) slot.used = 0;
  });
}

// The exit hook, run from signal handlers: unlink is async-signal-safe.
void RemovePendingReplacementsNow() noexcept {
  ForEachPending([](PendingTemporary& slot) {
    ::unlink(slot.path.data());
    slot.used = 0;
  });
}

// ---- The temporary files of earlier runs. Each is named by its process,
// ".dicewright-PID-N.tmp"; one whose process is gone (killed by a signal
// that cannot be caught) is removed by the next write to its directory, as
// an editor finds its stale swap files.

constexpr std::string_view kTemporaryStart = ".dicewright-";
constexpr std::string_view kTemporaryEnd = ".tmp";

std::string TemporaryName(long pid, unsigned serial) {
  return std::string(kTemporaryStart) + std::to_string(pid) + "-" +
         std::to_string(serial) + std::string(kTemporaryEnd);
}

// The process that made a temporary file of this name, or 0 for a name of
// any other form.
long TemporaryOwner(std::string_view name) {
  if (!name.starts_with(kTemporaryStart) || !name.ends_with(kTemporaryEnd))
    return 0;
  name.remove_prefix(kTemporaryStart.size());
  name.remove_suffix(kTemporaryEnd.size());
  const std::size_t dash = name.find('-');
  const auto digits = [](std::string_view part) {
    return !part.empty() && part.size() <= 18 &&
           part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (dash == std::string_view::npos || !digits(name.substr(0, dash)) ||
      !digits(name.substr(dash + 1)) || name[0] == '0')
    return 0;
  return std::stol(std::string(name.substr(0, dash)));
}

// Housekeeping that no write depends on: its failures change nothing, so
// its calls stay outside the fault seam. A process that exists, or that
// this one may not signal (EPERM: another user's), keeps its files; so
// does this process. Only plain files are removed, never a link.
void RemoveStaleTemporaries(const std::string& directory) {
  struct CloseDir {
    void operator()(DIR* dir) const { ::closedir(dir); }
  };
  std::unique_ptr<DIR, CloseDir> dir(::opendir(directory.c_str()));
  if (!dir) return;
  const long self = ::getpid();
  while (const dirent* entry = ::readdir(dir.get())) {
    const long owner = TemporaryOwner(entry->d_name);
    if (owner == 0 || owner == self ||
        owner > std::numeric_limits<pid_t>::max())
      continue;
    if (::kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH) continue;
    struct stat info;
    if (::fstatat(::dirfd(dir.get()), entry->d_name, &info,
                  AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode))
      ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
  }
}

// Gives the new file of a replacement the old file's owner and group, as far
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

// Where a name that leads to no file takes a new one. A name that is no
// link takes it itself; a link that points at nothing (or a chain of such
// links) is written through, as a live one is, so the new file is made at
// the chain's end and the link stays a link. "" with errno set when the
// chain cannot be followed.
std::string DanglingLinkEnd(std::string path) {
  constexpr int kMostLinks = 40;  // as many as the kernel follows
  for (int hop = 0; hop < kMostLinks; ++hop) {
    std::array<char, PATH_MAX> contents;
    const ssize_t size = HostReadLink(path, contents.data(), contents.size());
    // EINVAL: no link; ENOENT: nothing there, or a directory missing.
    if (size < 0) return errno == EINVAL || errno == ENOENT ? path : "";
    if (static_cast<std::size_t>(size) == contents.size()) {
      errno = ENAMETOOLONG;
      return "";
    }
    const std::string next(contents.data(), static_cast<std::size_t>(size));
    path = next.front() == '/' ? next : Join(DirectoryOf(path), next);
  }
  errno = ELOOP;
  return "";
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
  RemoveStaleTemporaries(directory);
  // In place before the first temporary file exists, for a signal to find.
  AddExitHook(RemovePendingReplacementsNow);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name =
        Join(directory, TemporaryName(::getpid(), ++g_temporary_serial));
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
    int open_error = errno;
    const bool tracked = fd >= 0 && TrackTemporary(name);
    if (fd >= 0 && !tracked) {
      // A file that a signal's clean-up could not find is not kept.
      HostClose(fd);
      HostUnlink(name);
      open_error = ENOMEM;
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    errno = open_error;
    if (tracked) {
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
    if (errno != ENOENT) {
      target.error = ErrorForErrno(errno, true);
      return target;
    }
    target.host_path = DanglingLinkEnd(target.host_path);
    if (target.host_path.empty()) target.error = ErrorForErrno(errno, false);
    return target;
  }
  if (!S_ISREG(info.st_mode)) {
    target.error = kAccessError;
    return target;
  }
  target.host_path = RealPathOr(target.host_path, target.host_path);
  target.exists = true;
  target.id = IdFrom(info);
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
