// The system calls of the host file operations, each through the fault seam
// (hostfs.h's InjectFault), for the parts of hostfs alone. The retries on
// EINTR are outside the seam: an injected EINTR is retried like a real one.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <string>

#include "platform/fault_seam.h"
#include "platform/hostfs.h"

namespace hostfs {

int HostOpen(const std::string& path, int flags, mode_t mode = 0);
// The check that a file may be written stands for opening it to write.
int HostWritable(const std::string& path);
DIR* HostOpenDirectory(const std::string& path);
// A directory opened to be synced or locked.
int HostOpenDirectoryHandle(const std::string& path);
ssize_t HostRead(int fd, char* buffer, std::size_t size);
ssize_t HostWrite(int fd, const char* bytes, std::size_t size);
int HostSync(int fd);
int HostChown(int fd, uid_t owner, gid_t group);
int HostChmod(int fd, mode_t mode);
int HostStat(const std::string& path, struct stat& info);
int HostLstat(const std::string& path, struct stat& info);
int HostFstat(int fd, struct stat& info);
// A link's contents, not ended by a NUL; a look at the entry, as a stat is.
ssize_t HostReadLink(const std::string& path, char* buffer, std::size_t size);
int HostLock(int fd);
int HostRename(const std::string& from, const std::string& to);
// Never retried; EINTR is no failure (see the definition).
int HostClose(int fd);
int HostUnlink(const std::string& path);

FileId IdFrom(const struct stat& info);
// The path with every link resolved, or `otherwise` when it cannot be.
std::string RealPathOr(const std::string& path, std::string otherwise);

// A directory entry looked at itself, a link not followed: error is the
// lstat's, else regular tells a plain file from anything else.
struct EntryStat {
  struct stat info {};
  bool regular = false;
  int error = kOk;
};
EntryStat StatEntry(const std::string& path);

// "/a" and "b" as "/a/b"; the directory of "/a/b" as "/a", of "/b" as "/".
std::string Join(const std::string& directory, const std::string& name);
std::string DirectoryOf(const std::string& host_path);

}  // namespace hostfs
