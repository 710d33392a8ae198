#include "platform/open_beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "platform/fault_seam.h"

namespace hostfs {

namespace {

// Links followed in one path before it counts as a loop, as the kernel
// counts them.
constexpr int kMostLinks = 40;

bool g_walk_always = false;

// Flags of the file's own open: no wait on a pipe, no terminal taken over.
constexpr int kFileFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// The kernel gives EAGAIN when a rename anywhere on the system meanwhile
// may have moved a ".." of the path: the open is tried again, a few times,
// before the walk takes over.
int KernelOpenBeneath(int folder, const std::string& path) {
  constexpr int kTries = 8;
  int handle = -1;
  for (int tries = 0; tries < kTries; ++tries) {
    handle = static_cast<int>(Retried([&]() -> long {
      if (Faulted(Operation::Open)) return -1;
      open_how how{};
      how.flags = kFileFlags;
      how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
      return ::syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how);
    }));
    if (handle >= 0 || errno != EAGAIN) break;
  }
  return handle;
}

int OpenAt(int folder, const std::string& name, int flags,
           Operation operation) {
  return Retried([&] {
    return Faulted(operation) ? -1 : ::openat(folder, name.c_str(), flags);
  });
}

// The link's target; false with errno set when `name` is no link (EINVAL)
// or cannot be read.
bool ReadLink(int folder, const std::string& name, std::string& target) {
  if (Faulted(Operation::Stat)) return false;
  std::string buffer(PATH_MAX, '\0');
  const ssize_t size =
      ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
  if (size < 0) return false;
  if (static_cast<std::size_t>(size) == buffer.size()) {
    errno = ENAMETOOLONG;
    return false;
  }
  target.assign(buffer, 0, static_cast<std::size_t>(size));
  return true;
}

void Close(int handle) {
  if (!Faulted(Operation::Close)) {
    ::close(handle);
    return;
  }
  // A failed close still releases its handle, as on Linux.
  const int saved = errno;
  ::close(handle);
  errno = saved;
}

// The path's parts in order, empty and "." parts left out.
std::vector<std::string> Parts(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(at, end - at);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    at = end + 1;
  }
  return parts;
}

// The folders opened on the way, closed whatever happens.
class Folders {
 public:
  explicit Folders(int base) : base_(base) {}
  ~Folders() {
    for (const int folder : opened_) Close(folder);
  }
  Folders(const Folders&) = delete;
  Folders& operator=(const Folders&) = delete;

  int current() const { return opened_.empty() ? base_ : opened_.back(); }
  bool at_base() const { return opened_.empty(); }
  void Enter(int folder) { opened_.push_back(folder); }
  void Leave() {
    Close(opened_.back());
    opened_.pop_back();
  }

 private:
  int base_;
  std::vector<int> opened_;
};

// The walk where the kernel has no openat2. Each part but the last is a
// folder opened without following a link; a link met on the way is read
// and its target walked in its place, so that the walk never leaves what
// lies beneath `base`. Returns the open file or -1 with errno set.
int WalkBeneath(int base, std::string_view path) {
  std::vector<std::string> pending = Parts(path);
  // Taken from the back, so reversed: the first part last.
  std::vector<std::string> parts(pending.rbegin(), pending.rend());
  Folders folders(base);
  int links = 0;
  while (!parts.empty()) {
    const std::string part = std::move(parts.back());
    parts.pop_back();
    if (part == "..") {
      if (folders.at_base()) {
        errno = EXDEV;
        return -1;
      }
      folders.Leave();
      continue;
    }
    if (part.size() > NAME_MAX) {
      errno = ENAMETOOLONG;
      return -1;
    }
    const bool last = parts.empty();
    const int opened =
        last ? OpenAt(folders.current(), part, kFileFlags | O_NOFOLLOW,
                      Operation::Open)
             : OpenAt(folders.current(), part,
                      O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC,
                      Operation::OpenDirectory);
    if (opened >= 0) {
      if (last) return opened;
      folders.Enter(opened);
      continue;
    }
    // A link gives ELOOP as the last part and ENOTDIR before it; either
    // may also be what it says, which the link's read tells.
    const int failure = errno;
    if (failure != ELOOP && failure != ENOTDIR) return -1;
    std::string target;
    if (!ReadLink(folders.current(), part, target)) {
      if (errno == EINVAL) errno = failure;
      return -1;
    }
    if (++links > kMostLinks) {
      errno = ELOOP;
      return -1;
    }
    if (target.starts_with('/')) {
      errno = EXDEV;
      return -1;
    }
    const std::vector<std::string> inner = Parts(target);
    parts.insert(parts.end(), inner.rbegin(), inner.rend());
    if (inner.empty() && last) {
      errno = ENOENT;
      return -1;
    }
  }
  // Nothing but folders: no file was named.
  errno = EISDIR;
  return -1;
}

std::string Identity(const struct stat& info) {
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

}  // namespace

int OpenFolder(const std::string& host_path) {
  return Retried([&] {
    return Faulted(Operation::OpenDirectory)
               ? -1
               : ::open(host_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  });
}

void CloseFolder(int folder) { Close(folder); }

OpenedBeneath OpenBeneath(int folder, std::string_view path) {
  OpenedBeneath result;
  if (path.size() >= PATH_MAX) {
    result.error = ENAMETOOLONG;
    return result;
  }
  if (path.empty() || path.find('\0') != std::string_view::npos) {
    result.error = ENOENT;
    return result;
  }
  if (path.starts_with('/')) {
    result.error = EXDEV;
    return result;
  }
  const std::string text(path);
  int handle = -1;
  if (!g_walk_always) handle = KernelOpenBeneath(folder, text);
  if (g_walk_always || (handle < 0 && (errno == ENOSYS || errno == EAGAIN)))
    handle = WalkBeneath(folder, path);
  if (handle < 0) {
    result.error = errno;
    return result;
  }
  struct stat info;
  if (Faulted(Operation::Stat) || ::fstat(handle, &info) != 0) {
    result.error = errno;
    Close(handle);
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    result.error = kNotPlainFile;
    Close(handle);
    return result;
  }
  result.handle = handle;
  result.size = static_cast<std::uint64_t>(info.st_size);
  result.identity = Identity(info);
  return result;
}

std::string IdentityOf(const std::string& host_path) {
  struct stat info;
  if (::stat(host_path.c_str(), &info) != 0) return {};
  return Identity(info);
}

void WalkPartsAlways(bool always) { g_walk_always = always; }

}  // namespace hostfs
