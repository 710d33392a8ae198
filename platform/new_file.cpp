/*
 * Builds the file under a temporary name in the target's own folder, as neither a hard link nor a
 * rename can cross file systems. The first failing step sets the errno returned; later steps are
 * skipped, except closing the descriptor and removing the temporary name.
 */
#include "platform/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// "a/b" gives "a", "/b" gives "/" and "b" gives ".".
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// With process id 42, "out/a.txt" becomes "out/.a.txt.42.new".
std::string TemporaryBeside(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name =
      slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + "." + std::to_string(getpid()) + ".new";
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // A write that returns 0 sets no errno, so EIO stands in for it.
    if (written <= 0) return written < 0 ? errno : EIO;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace

int WriteNewFile(const std::string& host_path, std::string_view bytes) {
  const std::string temporary = TemporaryBeside(host_path);
  const int fd =
      open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int error = WriteAll(fd, bytes);
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  // A link fails where the name exists: unlike a rename, it never
  // replaces a file made meanwhile. A file system without hard links (FAT)
  // takes a rename that refuses to replace instead.
  if (error == 0 && link(temporary.c_str(), host_path.c_str()) != 0) {
    error = errno;
    if ((error == EPERM || error == EOPNOTSUPP) &&
        renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, host_path.c_str(),
                  RENAME_NOREPLACE) == 0)
      error = 0;
  }
  // After a link this drops the second name; after a rename the name is already gone and the
  // failure is ignored.
  unlink(temporary.c_str());
  if (error != 0) return error;
  // Syncing the file does not cover its directory entry, which belongs to the folder.
  const int folder =
      open(FolderOf(host_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return 0;
}
