// Files and directory services: text files on numbered channels, the current
// directory, wildcard search and deletion, the directory listing, and the
// error traps. Paths are DOS paths ("C:\TABLES\X.TIN", "x.tin" relative to
// the working directory; "/" also separates). Every failure is a numbered
// run-time error raised from module "DISK".
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/hostfs.h"
#include "toolkit/run_error.h"

// Opens an existing file for reading lines (53 when it is missing, 76 when
// its directory is). Channels are 1 to 255 (52 otherwise); one that is open
// already is error 55.
void OpenForInput(std::string_view path, int channel);
// Opens a file for writing through the console's print operations. The old
// file, if any, is replaced only when the channel is closed complete; until
// then the text goes to a hidden temporary file beside it. A file that is
// open on another channel is error 55.
void OpenForOutput(std::string_view path, int channel);
// The next line: it ends at CR LF, CR or LF; code 0 is dropped, Ctrl-Z ends
// the file, the end of the file ends a last line. At the end: error 62.
std::string ReadLine(int channel);
// True when the next character would be the end of the file or a Ctrl-Z.
bool AtEnd(int channel);
// The rest of the file's data at once, up to its end, its first Ctrl-Z or
// `most` bytes, for a reader that takes the lines apart by the line rule
// itself (toolkit/text_lines.h). A failing read names the line it was in.
std::string ReadText(int channel, std::size_t most);
// A fault of the line rule that such a reader finds at a line of the
// channel's file (a line beyond the string limit, a line looked for past the
// end), raised as ReadLine raises it; `problem` says what is wrong there.
[[noreturn]] void RaiseLineFault(int channel, int error, int line,
                                 std::string problem);
// The file open for reading on the channel and the line read last, for an
// error that the caller finds in that line. Failures of the channel
// operations name their file themselves: the reading ones with the line
// they were reading.
FileContext ChannelFile(int channel);
// Closes a channel; an output channel's file then replaces the old one. A
// failure on the way removes the new file, keeps the old and is raised.
// Closing a channel that is not open does nothing.
void CloseChannel(int channel);
// For program end: output channels still open are abandoned (the old files
// stay as they were), input channels are closed.
void CloseAllChannels();
// Back to the state at program start: every channel closed as
// CloseAllChannels does, no directory search running.
void ResetDisk();

// The current drive and directory: C:\TABLES, or C:\ at the root.
std::string CurrentDirectory();
// The DOS form of a host path that is there, from its drive on
// ("/home/ann/My tables" is C:\HOME\ANN\MYTABL~1); "" for one that is not.
std::string DosFormOf(const std::string& host_path);
// Directory search: the 8.3 name of the first or next ordinary file that
// matches the pattern, "" when there is none (a missing directory or drive
// included). A pattern ending in "\" or ":" has "*.*" added. A NextMatch
// after "" is error 5.
std::string FirstMatch(std::string_view pattern);
std::string NextMatch();
// The host name of the file that FirstMatch or NextMatch gave last ("My
// table.tin" for MYTABL~1.TIN); "" once the search has ended.
std::string MatchHostName();
// The number of ordinary files that match, as DeleteMatching finds them: 53
// when none does, 76 for a missing directory, 64 for a malformed pattern.
int CountMatching(std::string_view pattern);
// Deletes every ordinary file that matches: 53 when none does, 75 for a file
// that may not be deleted, 55 for one open on a channel.
void DeleteMatching(std::string_view pattern);
// True when the path names an existing file (through a link, too), which
// writing there would replace.
bool FileExists(std::string_view path);
// Whether a directory ("C:\TABLES\") is missing: it, or one on its way,
// is not there (a working directory removed, a directory typed wrong).
bool DirectoryMissing(std::string_view directory);
// Prints the listing on the screen: the current directory of the pattern's
// drive, the matching files and directories four to a line (18 columns
// each, "<DIR> " for a directory), then the free space and "Bytes free".
// Nothing matching is error 53, after the first line.
void ListDirectory(std::string_view pattern);

// Whole files, for a store that rewrites a file other programs keep lines in
// (DESCRIPT.ION): bytes as they are, without the line rules. A name that
// holds a symbolic link, a directory, a device or a pipe is refused: it is
// neither read nor replaced, so that the store never changes a file outside
// its directory.
struct WholeFile {
  std::string bytes;
  bool refused = false;
};
// A missing file is error 53, a missing directory 76.
WholeFile ReadWholeFile(std::string_view path);
// Creates the file or replaces it with the bytes. As for an output channel,
// the old file is replaced only once the new one is complete. A refused name
// is error 75; a link put there meanwhile is replaced, never written
// through.
void ReplaceWholeFile(std::string_view path, std::string_view bytes);

// One read-change-replace of a file that other programs rewrite as well:
// while it is held, no other program that takes it can read the file before
// the replacement is in place, so no program's change is lost. It waits for
// another holder; `waiting` is called once when a few seconds have passed,
// and a holder that keeps it longer than the waits allow is error 24
// (Device timeout), after which the file is neither read nor written.
class RewriteLock {
 public:
  RewriteLock(std::string_view path, const std::function<void()>& waiting,
              const hostfs::DirectoryLock::Waits& waits = {});
  void Release() { lock_.Release(); }

 private:
  hostfs::DirectoryLock lock_;
};

// The two names of the file a path names: its DOS name as the directory
// search gives it, and the name the host keeps it under (MYTABL~1.TXT and
// "My table.txt"). For a path that names no file, the name as it stands is
// the host name, and its upper case the DOS name when it is a valid 8.3 name
// ("" otherwise: an alias is made only for a file that exists).
struct FileNames {
  std::string dos_name;
  std::string host_name;
};
FileNames NamesOf(std::string_view path);

// Error traps. Off needs nothing: the error reaches main's report. A handler
// is a try/catch in the routine that sets it. Resume-next abandons the
// failing operation and goes on with the next: run each step through this.
template <class Step>
void ResumeNext(Step&& step) {
  try {
    step();
  } catch (const RunTimeError&) {
  }
}
