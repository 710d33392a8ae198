/*
 * Answers questions about host paths through stat and readdir, keeping no state between calls.
 */
#include "platform/host_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

HostPathKind HostPathKindOf(const std::string& path) {
  struct stat info {};
  // Any stat failure counts as missing, even a folder on the way that denies access.
  if (stat(path.c_str(), &info) != 0) return HostPathKind::kMissing;
  if (S_ISDIR(info.st_mode)) return HostPathKind::kFolder;
  if (S_ISREG(info.st_mode)) return HostPathKind::kFile;
  return HostPathKind::kOther;
}

int FolderFiles(const std::string& folder, std::vector<std::string>& names) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return errno;
  const int fd = dirfd(dir);
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    struct stat info {};
    // Resolved against the open folder; a dangling link fails here and is skipped.
    if (fstatat(fd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode))
      names.emplace_back(entry->d_name);
    // A failed fstatat leaves errno set, which would pass for a readdir error at the end.
    errno = 0;
  }
  // Saved before closedir can change it; names already appended stay even on failure.
  const int error = errno;
  closedir(dir);
  return error;
}
