// The DOS world on the Linux host: drive letters, "\"-separated paths and 8.3
// names mapped onto the host's file system, and the few file operations the
// disk services need. Failures come back as run-time error numbers
// (platform/error_numbers.h; kOk is success); raising them is the caller's
// business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error_numbers.h"

namespace hostfs {

// ---- Names (pure; no host access) ----

// True for a name that is valid in 8.3 form as it stands: 1 to 8 characters,
// optionally "." and 1 to 3 more, all of them DOS name characters (letters of
// either case, digits, and ! # $ % & ' ( ) - @ ^ _ ` { } ~).
bool IsShortName(std::string_view name) noexcept;

// ASCII-only case changes, as DOS does them.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

// What the kinds of host entry are to DOS.
enum class EntryKind { File, Directory, Other };

struct HostEntry {
  std::string name;  // host name, without "." and ".."
  EntryKind kind = EntryKind::File;
};

// The DOS names of one directory's entries, in the order given. Valid 8.3
// names are their own upper case; every other name, and the later of two
// names that differ only in case, gets an alias such as MYTABL~1.TIN. Files
// and directories that are listed are named first, in sorted order of host
// names, so their aliases depend on nothing else; dot-names and other kinds
// are named after them, so they never take a listed entry's name.
std::vector<std::string> ShortNames(const std::vector<HostEntry>& entries);

// DOS wildcard matching of a DOS name against a pattern's last part: name
// and extension are compared separately, "*" fills the rest of its part, "?"
// matches one character or the end of the part, a pattern without "." has an
// empty extension ("*." matches names without one). Case does not count.
bool MatchesPattern(std::string_view dos_name, std::string_view pattern);

// The host name for a file the program creates: the DOS name in lower case
// when it has no lower-case letter (DESCRIPT.ION becomes descript.ion),
// otherwise as it stands.
std::string NewHostName(std::string_view dos_name);

// A DOS path taken apart. "\" and "/" both separate; empty components are
// skipped. error is kBadFileName for a malformed path: an empty one, a drive
// that is not a letter, ":" elsewhere, a control character, a wildcard before
// the last component, or a component that starts with "." (other than "."
// and "..") or is longer than a host name can be.
struct DosPath {
  char drive = 0;  // upper-case letter, 0 when the path names none
  bool absolute = false;
  std::vector<std::string> components;
  bool ends_in_separator = false;  // also true for "D:" alone
  int error = kOk;
};
DosPath ParseDosPath(std::string_view path);

// The run-time error for an errno; ENOENT is 53 for the file itself and 76
// when a directory on the way is missing.
int ErrorForErrno(int error, bool on_directory) noexcept;

// ---- Drives ----

// Reads the drives again: C: is "/", more come from DICEWRIGHT_DRIVES
// ("D=/srv/tables;A=/media/floppy"). Entries that are not a letter, "=" and
// an absolute path are ignored, and so is one for C:.
void ReloadDrives();
// The host directory of a drive's root, "" for a letter without a drive.
std::string DriveRoot(char letter);
// The drive whose root is the longest prefix of the working directory.
char CurrentDrive();

// ---- Paths on the host ----

// Identifies a host file whatever path reaches it.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

// An existing regular file found from a DOS path.
struct FoundFile {
  std::string host_path;  // its last part is the host name: "My table.txt"
  std::string dos_name;   // as a listing shows it: MYTABL~1.TXT
  FileId id;
  int error = kOk;  // 53, 76, 64, 68, 71, 75 (a directory or device) ...
};
FoundFile FindFile(std::string_view dos_path);

// A file to be written: an existing regular file found by its DOS name, or
// the host path under which a new one is created. A directory or other
// non-file is error 75. A symbolic link is followed to the file it names, or,
// with Links::Refuse, is itself error 75: the target is then the directory
// entry, so that a replacement renames over the entry and never changes a
// file elsewhere, even one that a link put there meanwhile points to.
enum class Links { Follow, Refuse };
struct Target {
  std::string host_path;
  bool exists = false;
  FileId id;
  int error = kOk;
};
Target FindTarget(std::string_view dos_path, Links links = Links::Follow);
// A file to be written, named by a host path as it stands (a path from the
// command line: relative to the working directory, no drive, no 8.3 names).
// An existing regular file is found through links; a directory or another
// non-file is error 75; a name that is not there is a new file. A link that
// points at nothing is followed too: the new file is made where it points,
// and the link stays.
Target HostTarget(const std::string& host_path);

// One entry of a directory search.
struct Match {
  std::string dos_name;
  std::string host_path;
  bool directory = false;
  FileId id;
};

// The listed entries that match a DOS pattern, in order of their DOS names.
// A pattern that ends in "\" or ":" has "*.*" added; a last part without
// wildcards is looked up like a file name. Dot-names never match; nor do
// directories unless asked for. host_directory is the directory searched.
struct Search {
  std::vector<Match> matches;
  std::string host_directory;
  int error = kOk;
};
Search FindMatches(std::string_view dos_pattern, bool with_directories);

// The drive a DOS path names, or the current drive; 0 for a malformed one.
char DriveOf(std::string_view dos_path);

// The current directory of a drive in DOS form ("C:\TABLES", "C:\" at the
// root). For the current drive it is the working directory; every other drive
// stands at its root. A letter without a drive is error 68. A working
// directory removed since it was last asked for keeps the form it had then
// (program start asks once), so that it can still be named and left.
struct DosDirectory {
  std::string path;
  int error = kOk;
};
DosDirectory CurrentDirectory(char drive);
// The DOS form of a host path that exists ("/home/ann" is C:\HOME\ANN).
DosDirectory DosPathOf(const std::string& host_path);

// Bytes free for the user in the file system that holds the directory.
struct FreeSpace {
  std::uint64_t bytes = 0;
  int error = kOk;
};
FreeSpace FreeSpaceOf(const std::string& host_directory);

// Deletes a file: 75 when it may not be deleted, 70 on a read-only disk.
int RemoveFile(const std::string& host_path);

// ---- Files ----

struct Opened {
  int handle = -1;
  int error = kOk;
  bool refused = false;  // see OpenEntryForReading
  // The file's size as it was opened: what a reader may expect to read,
  // though the file may still change.
  std::uint64_t size = 0;
};
// Opens a regular file, at once: a pipe, a device, a socket or a directory
// is error 75 without waiting for a writer or acting on the device.
Opened OpenForReading(const std::string& host_path);
// Opens an existing file found by its DOS name only when the directory entry
// is a regular file itself: a symbolic link is never followed. A link, a
// directory, a device or a pipe under the name is refused, without an error
// and unopened, whatever it points to.
Opened OpenEntryForReading(std::string_view dos_path);

// count 0 without an error is the end of the file.
struct ReadResult {
  std::size_t count = 0;
  int error = kOk;
};
ReadResult ReadSome(int handle, char* buffer, std::size_t size);
int CloseFile(int handle);

// A file written in full before it replaces its target: a hidden temporary
// file in the target's directory, renamed over the target when complete, so
// that a failure on the way leaves the old file as it was. The new file
// takes the old one's permissions, and its owner and group where the process
// may set them; other hard links to the old file keep the old contents. Once
// renamed, the directory is synced too, so that the new name survives a
// crash. A replacement neither committed nor abandoned is abandoned when it
// goes out of scope.
//
// A process that a signal ends while files are being written leaves no
// temporary file beside its target, which keeps its old contents: the first
// replacement registers an exit hook (platform/exit_hooks.h) that removes
// the temporary files of the replacements not yet committed or abandoned,
// however many there are. A temporary file is named by its process; one
// left by a process that is gone (ended by a signal no handler sees) is
// removed when the next replacement begins in its directory.
class Replacement {
 public:
  Replacement() = default;
  ~Replacement();
  Replacement(Replacement&& other) noexcept;
  Replacement& operator=(Replacement&& other) noexcept;
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  // Makes the temporary file. Pre: target.error is kOk; nothing begun yet.
  int Begin(const Target& target);
  // Writes all the bytes; a write that makes no progress is an error.
  int Write(std::string_view bytes);
  // Syncs and closes the temporary file, renames it over the target and
  // syncs the directory. A failure before the rename removes the temporary
  // file and leaves the target as it was; one after it (the directory's
  // sync) leaves the new file in place: replaced() tells which.
  int Commit();
  // Closes and removes the temporary file; the target is left as it was.
  void Abandon();

  bool replaced() const noexcept { return replaced_; }
  // A temporary file that could not be removed, for the report; "" when
  // every one is gone.
  const std::string& left_behind() const noexcept { return left_behind_; }
  const std::string& target() const noexcept { return target_; }

 private:
  void RemoveTemporary();

  std::string target_;
  std::string temporary_;
  std::string left_behind_;
  int handle_ = -1;
  bool replaced_ = false;
};

// ---- Locks between programs ----

// An advisory lock on a directory, for one read-change-replace of a file in
// it that other programs rewrite as well. The lock is on the directory and
// not on the file, which the replacement renames away. Released when it
// goes out of scope, or when the process ends.
class DirectoryLock {
 public:
  DirectoryLock() = default;
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  // How long to wait for another holder: `waiting` is called once after
  // notice_after, and after give_up the lock fails with kDeviceTimeout.
  struct Waits {
    int notice_after_ms = 3000;
    int give_up_after_ms = 30000;
  };
  // Pre: not held. A file system without locks lets the rewrite go on
  // unlocked, as every other program there has to.
  int Take(const std::string& host_directory, const Waits& waits,
           const std::function<void()>& waiting);
  void Release();

 private:
  int handle_ = -1;
};

// ---- Fault injection for tests ----

// Open is every open of a file: for reading, of a replacement's temporary
// file, and the check that a file to be replaced may be written.
// OpenDirectory is the opening of a directory: to read its entries, to sync
// it and to lock it. Sync is the fsync of a file or a directory, Stat every
// stat, lstat and fstat, Lock the taking of a directory's lock.
enum class Operation {
  Read,
  Write,
  Rename,
  Close,
  Remove,
  Open,
  OpenDirectory,
  Sync,
  Chown,
  Chmod,
  Stat,
  Lock,
};
inline constexpr int kOperations = static_cast<int>(Operation::Lock) + 1;
// Faults of a write beside an errno: it writes half the bytes, or none.
inline constexpr int kShortWrite = -1;
inline constexpr int kWriteNothing = -2;
// The nth call of the operation from now on (1: the next) fails with the
// given errno (or, for a write, kShortWrite or kWriteNothing). A failed
// close still releases its handle, as on Linux. Faults of different
// operations may be armed at once, for a second fault during clean-up.
void InjectFault(Operation operation, int nth, int error);
// Also sets every count below back to 0.
void ClearFaults();
// The calls of the operation since the last ClearFaults, failed ones
// included: a test counts them in a clean run, then walks a fault over each.
int OperationCount(Operation operation);

// ---- The state at program start ----

// No fault armed, every count 0, the drives read again from the environment
// at their next use. Replacements in progress stay with their owners.
void Reset();

}  // namespace hostfs
