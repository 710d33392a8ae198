// The host half of the mapping: drives, the walk of a DOS path through host
// directories, and the file operations with their fault-injection seam.
#include "platform/hostfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

#include "platform/exit_hooks.h"
#include "platform/fault_seam.h"

namespace hostfs {
namespace {

// ---- Fault seam: every system call of the file operations passes here, so
// that a test can fail any of them. The retries on EINTR are outside the
// seam: an injected EINTR is retried like a real one.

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

namespace {

// Runs a call again for as long as a signal interrupts it.
template <class Call>
auto Retried(Call call) {
  decltype(call()) result;
  do result = call();
  while (result < 0 && errno == EINTR);
  return result;
}

int HostOpen(const std::string& path, int flags, mode_t mode = 0) {
  return Retried([&] {
    return Faulted(Operation::Open) ? -1 : ::open(path.c_str(), flags, mode);
  });
}

// The check that a file may be written stands for opening it to write.
int HostWritable(const std::string& path) {
  return Retried([&] {
    return Faulted(Operation::Open) ? -1 : ::access(path.c_str(), W_OK);
  });
}

DIR* HostOpenDirectory(const std::string& path) {
  if (Faulted(Operation::OpenDirectory)) return nullptr;
  return ::opendir(path.c_str());
}

// A directory opened to be synced or locked.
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

// ---- Drives

std::array<std::string, 26> g_drive_roots;
bool g_drives_loaded = false;

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A root that exists is kept in its real form, so that a working directory
// (which the kernel reports without links) is found below it.
std::string CanonicalRoot(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(
      ::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : WithoutTrailingSlash(path);
}

void EnsureDrives() {
  if (!g_drives_loaded) ReloadDrives();
}

// The working directory as last seen, and its DOS form once known. Should
// the directory be removed while the program runs, the program still stands
// in it, as the process does, and names it as before: the user can then
// choose another. Reset leaves them, as it leaves the process where it is.
std::string g_working_directory;
std::string g_working_dos_path;

// "" with errno set when the working directory cannot be known.
std::string WorkingDirectory() {
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0),
                                                  &std::free);
  if (cwd) {
    if (g_working_directory != cwd.get()) {
      g_working_directory = cwd.get();
      g_working_dos_path.clear();
    }
    return g_working_directory;
  }
  // The kernel has no path for a removed directory.
  if (errno == ENOENT) return g_working_directory;
  return "";
}

bool IsBelow(const std::string& path, const std::string& root) {
  if (root == "/") return !path.empty() && path.front() == '/';
  return path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/');
}

// The drive whose root is the longest prefix of a host path; the first
// letter wins a tie.
char DriveHolding(const std::string& host_path) {
  EnsureDrives();
  char best = 0;
  std::size_t best_length = 0;
  for (int i = 0; i < 26; ++i) {
    const std::string& root = g_drive_roots[static_cast<std::size_t>(i)];
    if (root.empty() || !IsBelow(host_path, root)) continue;
    if (best == 0 || root.size() > best_length) {
      best = static_cast<char>('A' + i);
      best_length = root.size();
    }
  }
  return best;
}

std::vector<std::string> SplitHostPath(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      part.clear();
    } else {
      part += path[i];
    }
  }
  return parts;
}

std::string Join(const std::string& directory, const std::string& name) {
  return directory == "/" ? "/" + name : directory + "/" + name;
}

// ---- Directory tables: one host directory read once, named in DOS form.

struct Table {
  std::vector<HostEntry> entries;  // sorted by host name
  std::vector<std::string> dos_names;
  int error = kOk;
};

EntryKind KindOf(const std::string& path) {
  struct stat info;
  if (HostStat(path, info) != 0) return EntryKind::Other;
  if (S_ISREG(info.st_mode)) return EntryKind::File;
  if (S_ISDIR(info.st_mode)) return EntryKind::Directory;
  return EntryKind::Other;
}

// A drive's root that is missing is a drive without its disk.
Table ReadTable(const std::string& directory, bool drive_root) {
  Table table;
  struct CloseDir {
    void operator()(DIR* dir) const { ::closedir(dir); }
  };
  std::unique_ptr<DIR, CloseDir> dir(HostOpenDirectory(directory));
  if (!dir) {
    table.error = (drive_root && errno == ENOENT) ? kDiskNotReady
                                                  : ErrorForErrno(errno, true);
    return table;
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (!entry) {
      if (errno != 0) table.error = ErrorForErrno(errno, true);
      break;
    }
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    EntryKind kind;
    switch (entry->d_type) {
      case DT_REG:
        kind = EntryKind::File;
        break;
      case DT_DIR:
        kind = EntryKind::Directory;
        break;
      case DT_LNK:
      case DT_UNKNOWN:
        kind = KindOf(Join(directory, name));
        break;
      default:
        kind = EntryKind::Other;
    }
    table.entries.push_back({name, kind});
  }
  std::sort(
      table.entries.begin(), table.entries.end(),
      [](const HostEntry& a, const HostEntry& b) { return a.name < b.name; });
  table.dos_names = ShortNames(table.entries);
  return table;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && UpperCase(a) == UpperCase(b);
}

// A component is found by its DOS name first (so every name a listing shows
// reaches its own entry), then by its exact host name, then by the host name
// in any case. DOS reads "NAME." as "NAME".
constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

std::size_t Lookup(const Table& table, std::string component) {
  if (component.size() > 1 && component.back() == '.' && component != "..")
    component.pop_back();
  const std::string upper = UpperCase(component);
  for (std::size_t i = 0; i < table.entries.size(); ++i)
    if (table.dos_names[i] == upper) return i;
  for (std::size_t i = 0; i < table.entries.size(); ++i)
    if (table.entries[i].name == component) return i;
  for (std::size_t i = 0; i < table.entries.size(); ++i)
    if (SameIgnoringCase(table.entries[i].name, component)) return i;
  return kNotFound;
}

FileId IdOf(const std::string& path) {
  struct stat info;
  if (HostStat(path, info) != 0) return {};
  return {static_cast<std::uint64_t>(info.st_dev),
          static_cast<std::uint64_t>(info.st_ino)};
}

// ---- The walk of a DOS path: a stack of host directories, so that ".."
// goes back the way the path came and stops at the drive's root.

struct Place {
  std::vector<std::string> stack;
  int error = kOk;
};

Place StartOf(const DosPath& path) {
  Place place;
  const char current = CurrentDrive();
  const char drive = path.drive ? path.drive : current;
  const std::string root = DriveRoot(drive);
  if (root.empty()) {
    place.error = kDeviceUnavailable;
    return place;
  }
  place.stack.push_back(root);
  if (path.absolute || drive != current) return place;
  const std::string cwd = WorkingDirectory();
  if (cwd.empty()) {
    place.error = ErrorForErrno(errno, true);
    return place;
  }
  const std::string below = root == "/" ? cwd : cwd.substr(root.size());
  for (const std::string& part : SplitHostPath(below))
    place.stack.push_back(Join(place.stack.back(), part));
  return place;
}

// Walks the first `count` components, each of which must be a directory.
void Walk(Place& place, const std::vector<std::string>& components,
          std::size_t count) {
  for (std::size_t i = 0; i < count && place.error == kOk; ++i) {
    const std::string& part = components[i];
    if (part == ".") continue;
    if (part == "..") {
      if (place.stack.size() > 1) place.stack.pop_back();
      continue;
    }
    const Table table = ReadTable(place.stack.back(), place.stack.size() == 1);
    if (table.error != kOk) {
      place.error = table.error;
      return;
    }
    const std::size_t found = Lookup(table, part);
    if (found == kNotFound ||
        table.entries[found].kind != EntryKind::Directory) {
      place.error = kPathNotFound;
      return;
    }
    place.stack.push_back(Join(place.stack.back(), table.entries[found].name));
  }
}

// Parses a path that must end in a file name and walks to its directory.
Place DirectoryOfFile(std::string_view dos_path, DosPath& parsed) {
  parsed = ParseDosPath(dos_path);
  Place place;
  if (parsed.error == kOk &&
      (parsed.components.empty() || parsed.ends_in_separator ||
       parsed.components.back().find_first_of("*?") != std::string::npos))
    parsed.error = kBadFileName;
  if (parsed.error != kOk) {
    place.error = parsed.error;
    return place;
  }
  place = StartOf(parsed);
  if (place.error == kOk)
    Walk(place, parsed.components, parsed.components.size() - 1);
  return place;
}

// The one walk of a path that names a file: its directory, read, and the
// entry the last component finds there.
struct EntryFound {
  std::string directory;  // the host directory
  std::string name;       // the last component as the path gives it
  Table table;
  std::size_t index = kNotFound;
  bool dot_name = false;  // "." or "..", which name no file
  int error = kOk;        // of the walk or of the directory's reading

  const HostEntry& entry() const { return table.entries[index]; }
  std::string host_path() const { return Join(directory, entry().name); }
};

EntryFound FindEntry(std::string_view dos_path) {
  EntryFound found;
  DosPath parsed;
  const Place place = DirectoryOfFile(dos_path, parsed);
  if (place.error != kOk) {
    found.error = place.error;
    return found;
  }
  found.directory = place.stack.back();
  found.name = parsed.components.back();
  if (found.name == "." || found.name == "..") {
    found.dot_name = true;
    return found;
  }
  found.table = ReadTable(found.directory, place.stack.size() == 1);
  if (found.table.error != kOk) {
    found.error = found.table.error;
    return found;
  }
  found.index = Lookup(found.table, found.name);
  return found;
}

FileId IdFrom(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev),
          static_cast<std::uint64_t>(info.st_ino)};
}

bool IsListed(const HostEntry& entry, bool with_directories) {
  if (entry.name.front() == '.') return false;
  return entry.kind == EntryKind::File ||
         (with_directories && entry.kind == EntryKind::Directory);
}

// A name that DOS could not have written: blanks at either end, or a dot at
// the end (one trailing dot is already dropped, as DOS does).
bool IsCreatableName(std::string_view name) {
  if (name.size() > 1 && name.back() == '.') name.remove_suffix(1);
  return !name.empty() && name.front() != ' ' && name.back() != ' ' &&
         name.back() != '.';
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

std::string DirectoryOf(const std::string& host_path) {
  const std::size_t slash = host_path.rfind('/');
  return slash == 0 ? "/" : host_path.substr(0, slash);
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

// ---- Drives

void ReloadDrives() {
  g_drive_roots.fill("");
  g_drive_roots['C' - 'A'] = "/";
  const char* setting = std::getenv("DICEWRIGHT_DRIVES");
  std::string_view rest = setting ? setting : "";
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find(';'), rest.size());
    const std::string_view entry = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (entry.size() < 3 || entry[1] != '=' || entry[2] != '/') continue;
    const char letter = UpperCase(entry.substr(0, 1))[0];
    if (letter < 'A' || letter > 'Z' || letter == 'C') continue;
    g_drive_roots[static_cast<std::size_t>(letter - 'A')] =
        CanonicalRoot(std::string(entry.substr(2)));
  }
  g_drives_loaded = true;
}

std::string DriveRoot(char letter) {
  EnsureDrives();
  const char upper = UpperCase(std::string(1, letter))[0];
  if (upper < 'A' || upper > 'Z') return "";
  return g_drive_roots[static_cast<std::size_t>(upper - 'A')];
}

char CurrentDrive() {
  const char drive = DriveHolding(WorkingDirectory());
  return drive ? drive : 'C';
}

// ---- Paths

FoundFile FindFile(std::string_view dos_path) {
  FoundFile found;
  const EntryFound entry = FindEntry(dos_path);
  if (entry.error != kOk || entry.dot_name) {
    found.error = entry.dot_name ? kAccessError : entry.error;
    return found;
  }
  if (entry.index == kNotFound) {
    found.error = kFileNotFound;
    return found;
  }
  if (entry.entry().kind != EntryKind::File) {
    found.error = kAccessError;
    return found;
  }
  found.host_path = entry.host_path();
  found.dos_name = entry.table.dos_names[entry.index];
  found.id = IdOf(found.host_path);
  return found;
}

Target FindTarget(std::string_view dos_path, Links links) {
  Target target;
  const EntryFound entry = FindEntry(dos_path);
  if (entry.error != kOk || entry.dot_name) {
    target.error = entry.dot_name ? kAccessError : entry.error;
    return target;
  }
  if (entry.index == kNotFound) {
    if (!IsCreatableName(entry.name)) {
      target.error = kBadFileName;
      return target;
    }
    std::string host_name = NewHostName(entry.name);
    if (host_name.size() > 1 && host_name.back() == '.') host_name.pop_back();
    target.host_path = Join(entry.directory, host_name);
    return target;
  }
  if (entry.entry().kind != EntryKind::File) {
    target.error = kAccessError;
    return target;
  }
  const std::string path = entry.host_path();
  if (links == Links::Refuse) {
    struct stat info;
    if (HostLstat(path, info) != 0) {
      target.error = ErrorForErrno(errno, false);
      return target;
    }
    if (!S_ISREG(info.st_mode)) {
      target.error = kAccessError;
      return target;
    }
    target.host_path = path;
    target.exists = true;
    target.id = IdFrom(info);
    return target;
  }
  std::unique_ptr<char, decltype(&std::free)> real(
      ::realpath(path.c_str(), nullptr), &std::free);
  target.host_path = real ? std::string(real.get()) : path;
  target.exists = true;
  target.id = IdOf(target.host_path);
  return target;
}

Search FindMatches(std::string_view dos_pattern, bool with_directories) {
  Search search;
  DosPath parsed = ParseDosPath(dos_pattern);
  if (parsed.error != kOk) {
    search.error = parsed.error;
    return search;
  }
  if (parsed.ends_in_separator) parsed.components.push_back("*.*");
  const std::string pattern = parsed.components.back();
  const std::size_t dot = pattern.find('.');
  const bool wildcard = pattern.find_first_of("*?") != std::string::npos;
  if (wildcard && dot != std::string::npos &&
      pattern.find('.', dot + 1) != std::string::npos) {
    search.error = kBadFileName;
    return search;
  }
  Place place = StartOf(parsed);
  if (place.error == kOk)
    Walk(place, parsed.components, parsed.components.size() - 1);
  if (place.error != kOk) {
    search.error = place.error;
    return search;
  }
  search.host_directory = place.stack.back();
  if (pattern == "." || pattern == "..") return search;
  const Table table = ReadTable(search.host_directory, place.stack.size() == 1);
  if (table.error != kOk) {
    search.error = table.error;
    return search;
  }
  auto add = [&](std::size_t i) {
    if (!IsListed(table.entries[i], with_directories)) return;
    const std::string path = Join(search.host_directory, table.entries[i].name);
    search.matches.push_back({table.dos_names[i], path,
                              table.entries[i].kind == EntryKind::Directory,
                              IdOf(path)});
  };
  if (wildcard) {
    for (std::size_t i = 0; i < table.entries.size(); ++i)
      if (MatchesPattern(table.dos_names[i], pattern)) add(i);
  } else if (const std::size_t i = Lookup(table, pattern); i != kNotFound) {
    add(i);
  }
  std::sort(
      search.matches.begin(), search.matches.end(),
      [](const Match& a, const Match& b) { return a.dos_name < b.dos_name; });
  return search;
}

char DriveOf(std::string_view dos_path) {
  if (dos_path.size() < 2 || dos_path[1] != ':') return CurrentDrive();
  const char letter = UpperCase(dos_path.substr(0, 1))[0];
  return (letter >= 'A' && letter <= 'Z') ? letter : 0;
}

DosDirectory CurrentDirectory(char drive) {
  DosDirectory result;
  const char current = CurrentDrive();
  if (drive == 0) drive = current;
  drive = UpperCase(std::string(1, drive))[0];
  if (DriveRoot(drive).empty()) {
    result.error = kDeviceUnavailable;
    return result;
  }
  if (drive != current) {
    result.path = std::string(1, drive) + ":\\";
    return result;
  }
  const std::string cwd = WorkingDirectory();
  if (cwd.empty()) {
    result.error = ErrorForErrno(errno, true);
    return result;
  }
  result = DosPathOf(cwd);
  if (result.error == kOk) {
    g_working_dos_path = result.path;
  } else if (result.error == kPathNotFound && !g_working_dos_path.empty()) {
    // Removed since it was last named.
    result = DosDirectory{g_working_dos_path, kOk};
  }
  return result;
}

DosDirectory DosPathOf(const std::string& host_path) {
  DosDirectory result;
  const std::vector<std::string> parts = SplitHostPath(host_path);
  std::string normal;
  for (const std::string& part : parts) normal += "/" + part;
  if (normal.empty()) normal = "/";
  const char drive = DriveHolding(normal);
  if (host_path.empty() || host_path.front() != '/' || drive == 0) {
    result.error = kPathNotFound;
    return result;
  }
  std::string directory = DriveRoot(drive);
  const std::size_t skip = SplitHostPath(directory).size();
  result.path = std::string(1, drive) + ":\\";
  for (std::size_t i = skip; i < parts.size(); ++i) {
    const Table table = ReadTable(directory, i == skip);
    const auto entry =
        std::find_if(table.entries.begin(), table.entries.end(),
                     [&](const HostEntry& e) { return e.name == parts[i]; });
    if (table.error != kOk || entry == table.entries.end()) {
      result.error = table.error ? table.error : kPathNotFound;
      result.path.clear();
      return result;
    }
    if (i > skip) result.path += '\\';
    result.path +=
        table
            .dos_names[static_cast<std::size_t>(entry - table.entries.begin())];
    directory = Join(directory, parts[i]);
  }
  return result;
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

Opened OpenEntryForReading(std::string_view dos_path) {
  Opened opened;
  const EntryFound entry = FindEntry(dos_path);
  if (entry.error != kOk) {
    opened.error = entry.error;
    return opened;
  }
  if (entry.dot_name) {
    opened.refused = true;
    return opened;
  }
  if (entry.index == kNotFound) {
    opened.error = kFileNotFound;
    return opened;
  }
  const std::string path = entry.host_path();
  // Looked at before it is opened, because opening a device can act on it
  // (a tape rewinds); a pipe opened without O_NONBLOCK would wait for a
  // writer.
  struct stat info;
  if (HostLstat(path, info) != 0) {
    opened.error = ErrorForErrno(errno, false);
    return opened;
  }
  if (!S_ISREG(info.st_mode)) {
    opened.refused = true;
    return opened;
  }
  const int fd = HostOpen(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    // ELOOP: a link was put there since the entry was looked at.
    if (errno == ELOOP)
      opened.refused = true;
    else
      opened.error = ErrorForErrno(errno, false);
    return opened;
  }
  if (HostFstat(fd, info) != 0) {
    opened.error = ErrorForErrno(errno, false);
    HostClose(fd);
    return opened;
  }
  if (!S_ISREG(info.st_mode)) {
    HostClose(fd);
    opened.refused = true;
    return opened;
  }
  opened.handle = fd;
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

// ---- The state at program start

void Reset() {
  ClearFaults();
  g_drives_loaded = false;
}

}  // namespace hostfs
