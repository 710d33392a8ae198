/*
 * Numbered channels live in two tables, one of input files and one of output files, and a
 * directory search keeps its state in a third global. Opening checks the channel number, then that
 * the channel is free, then finds the host file and puts an object for it in its table. Reads look
 * that object up and take characters from its chunk buffer. Printed text reaches an output object
 * through the console, gathers there, and goes to a replacement file that is committed when the
 * channel is closed. Whole-file writes use the same replacement steps without a channel. Host
 * error numbers become raised run-time errors, mostly with the file they concern.
 */
#include "toolkit/disk.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/hostfs.h"
#include "toolkit/console.h"
#include "toolkit/text_lines.h"
#include "toolkit/values.h"

namespace {

constexpr const char* kModule = "DISK";
constexpr int kLastChannel = 255;
// Both the size asked for in one read and the amount of gathered output that starts a write.
constexpr std::size_t kChunk = 16384;
constexpr char kCtrlZ = 26;

[[noreturn]] void Fail(int number) { RaiseError(number, kModule); }
[[noreturn]] void Fail(int number, const FileContext& file) {
  RaiseError(number, kModule, file);
}

void Check(int number) {
  if (number != kOk) Fail(number);
}
void Check(int number, const FileContext& file) {
  if (number != kOk) Fail(number, file);
}

// A file that was not found has no host path; where its directory exists,
// the path where it was looked for says where.
std::string HostPathSought(std::string_view dos_path) {
  return hostfs::FindTarget(dos_path).host_path;
}

// An id with inode 0 counts as no identity. Callers test this before they compare ids, so two
// files without one are not taken for the same file.
bool Known(const hostfs::FileId& id) { return id.inode != 0; }

// A replacement's failure names, beside the file, a temporary file that its
// clean-up could not remove.
void CheckReplacement(int number, const hostfs::Replacement& replacement,
                      FileContext file) {
  // The file is a copy, so the name of the leftover can be added without touching the caller's
  // context. A caller that abandons the replacement does so before this call, because
  // left_behind() is asked here, after the clean-up.
  if (number == kOk) return;
  file.left_behind = replacement.left_behind();
  Fail(number, file);
}

// A file open for reading lines, read in chunks. A Ctrl-Z ends the data
// for good: nothing after it is ever read. Its failures name the file and the
// line being read.
class InputFile {
 public:
  // The object takes over the open handle and closes it when destroyed, unless Close has done so
  // before.
  InputFile(int handle, hostfs::FileId id, FileContext file)
      : handle_(handle), id_(id), file_(std::move(file)) {}
  ~InputFile() {
    if (handle_ >= 0) hostfs::CloseFile(handle_);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  const hostfs::FileId& id() const { return id_; }
  // The file, at the line read last.
  const FileContext& file() const { return file_; }

  // True when a character is waiting at the read position.
  bool Available() {
    // A new chunk is read only when the old one is used up, so overwriting the buffer loses no
    // unread character.
    if (next_ < buffer_.size()) return true;
    if (ended_) return false;
    buffer_.resize(kChunk);
    next_ = 0;
    const hostfs::ReadResult read =
        hostfs::ReadSome(handle_, buffer_.data(), kChunk);
    // Cut to the bytes that arrived before the error is checked, so the filler from the resize is
    // not taken for data.
    buffer_.resize(read.count);
    Check(read.error, NextLine());
    if (read.count == 0) ended_ = true;
    // The Ctrl-Z and what follows it are cut off. A chunk of AB, Ctrl-Z, CD leaves AB to be taken;
    // after that ended_ stops further reads. With the Ctrl-Z first, the buffer is empty and the
    // answer is false at once.
    if (const std::size_t z = buffer_.find(kCtrlZ); z != std::string::npos) {
      buffer_.resize(z);
      ended_ = true;
    }
    return !buffer_.empty();
  }

  // A source of TakeLine: the data read in chunks.
  bool More() { return Available(); }
  // Valid only after More has returned true, which guarantees that next_ is inside the buffer. The
  // same holds for Next.
  char Peek() const { return buffer_[next_]; }
  void Next() { ++next_; }

  std::string ReadLine() {
    if (!Available()) Fail(kInputPastEnd, NextLine());
    std::string line;
    if (!TakeLine(*this, line, kLongestLine))
      Fail(kOutOfStringSpace, NextLine());
    ++file_.line;
    return line;
  }

  // The rest of the data, up to `most` bytes; a failing read names the line
  // it was in.
  std::string ReadText(std::size_t most) {
    std::string text;
    try {
      while (text.size() < most && Available()) {
        // Takes the smaller of what the buffer still holds and what the caller has room for. With
        // `most` at 20000 and full chunks, the first pass takes 16384 bytes and the second 3616;
        // the rest of that chunk stays for the next read.
        const std::size_t take =
            std::min(buffer_.size() - next_, most - text.size());
        text.append(buffer_, next_, take);
        next_ += take;
      }
    } catch (const RunTimeError& error) {
      // file_.line does not move while text is gathered, so the caught error carries the number of
      // the first line of this call. The position reached in the text is added here, and the error
      // number is kept.
      FileContext file = file_;
      file.line += LineAt(text, text.size());
      RaiseError(error.number(), kModule, file);
    }
    // The count moves over all the lines taken, so that file() names the last of them, as it does
    // after ReadLine.
    file_.line += static_cast<int>(SplitTextLines(text).size());
    return text;
  }

  // The file at one of its lines.
  FileContext AtLine(int line) const {
    FileContext file = file_;
    file.line = line;
    return file;
  }

  int Close() {
    // The handle is forgotten even when closing fails, so the destructor does not close it a
    // second time. The error goes back to the caller, whereas the destructor drops it.
    const int error = hostfs::CloseFile(handle_);
    handle_ = -1;
    return error;
  }

 private:
  FileContext NextLine() const {
    FileContext next = file_;
    ++next.line;
    return next;
  }

  int handle_;
  hostfs::FileId id_;
  // Its line is the number of lines read so far; NextLine adds one for the line in progress.
  FileContext file_;
  std::string buffer_;
  // Index of the first unread character in buffer_; equal to the buffer's size when all are taken.
  std::size_t next_ = 0;
  // No more reads are to be made, though unread characters may still be in the buffer.
  bool ended_ = false;
};

// A file open for output. A write failure abandons it at once (the old file
// stays, the temporary goes) and takes it off the console, so the channel
// counts as closed from then on.
class OutputFile final : public OutputChannel {
 public:
  OutputFile(int number, hostfs::Replacement replacement,
             const hostfs::Target& target, FileContext file)
      : number_(number),
        replacement_(std::move(replacement)),
        target_(target),
        file_(std::move(file)) {}
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Bytes wait until a chunk is full, so a write error may show at a later print or at Commit
  // rather than at the print that caused it.
  void WriteBytes(std::string_view bytes) override {
    pending_ += bytes;
    if (pending_.size() >= kChunk) Flush();
  }

  void Commit() {
    // A failing Flush raises, so the old file is not replaced unless every byte was written.
    Flush();
    CheckReplacement(replacement_.Commit(), replacement_, file_);
  }

  bool failed() const { return failed_; }
  bool Holds(const hostfs::FileId& id, const std::string& host_path) const {
    // The id finds an existing file under another path. The path finds a file that did not exist
    // when it was opened and so has no id to compare: a new file opened for output twice is caught
    // this way.
    return !failed_ && ((Known(id) && target_.exists && target_.id == id) ||
                        target_.host_path == host_path);
  }

 private:
  void Flush() {
    const int error = replacement_.Write(pending_);
    pending_.clear();
    if (error == kOk) return;
    // Everything that must happen on failure comes before CheckReplacement, which raises. The
    // object itself stays in g_outputs, since it is still running; the next open or close of the
    // channel removes it.
    replacement_.Abandon();
    failed_ = true;
    AttachOutputChannel(number_, nullptr);
    CheckReplacement(error, replacement_, file_);
  }

  int number_;
  hostfs::Replacement replacement_;
  hostfs::Target target_;
  FileContext file_;
  std::string pending_;
  bool failed_ = false;
};

// A channel is in at most one of the two tables, because both open functions call CheckFree first.
// The tables own the objects; the console holds plain pointers to the output ones.
std::map<int, std::unique_ptr<InputFile>> g_inputs;
std::map<int, std::unique_ptr<OutputFile>> g_outputs;

void CheckNumber(int channel) {
  if (channel < 1 || channel > kLastChannel) Fail(kBadFileNameOrNumber);
}

// Pre: the number is valid. A channel whose output failed is free again.
void CheckFree(int channel) {
  if (g_inputs.count(channel)) Fail(kFileAlreadyOpen);
  const auto output = g_outputs.find(channel);
  if (output == g_outputs.end()) return;
  if (!output->second->failed()) Fail(kFileAlreadyOpen);
  g_outputs.erase(output);
}

// Input files are compared by id alone, output files by id or host path.
bool OpenOnAChannel(const hostfs::FileId& id, const std::string& host_path) {
  for (const auto& [number, input] : g_inputs)
    if (Known(id) && input->id() == id) return true;
  for (const auto& [number, output] : g_outputs)
    if (output->Holds(id, host_path)) return true;
  return false;
}

InputFile& Input(int channel) {
  CheckNumber(channel);
  const auto input = g_inputs.find(channel);
  if (input != g_inputs.end()) return *input->second;
  const auto output = g_outputs.find(channel);
  // A working output channel is the wrong mode for reading; a closed one, or one whose output
  // failed, counts as no file at all.
  Fail(output != g_outputs.end() && !output->second->failed()
           ? kBadFileMode
           : kBadFileNameOrNumber);
}

// The state of FirstMatch and NextMatch: the names found, and whether the
// g_search still runs (a NextMatch after "" is an error).
struct MatchState {
  std::vector<FileNames> names;
  // Index of the name to give next, so the one given last is at next - 1.
  std::size_t next = 0;
  bool running = false;
};
MatchState g_search;

// Failures that only mean "nothing to g_search here": the g_search then finds
// nothing. Device faults go on to the caller.
bool NothingToSearch(int error) {
  return error == kFileNotFound || error == kBadFileName ||
         error == kDeviceUnavailable || error == kAccessError ||
         error == kPathNotFound;
}

// The drive and directory of a DOS pattern, as written: C:\X\ of
// C:\X\*.TXT, "" of *.TXT.
std::string DirectoryPart(std::string_view pattern) {
  // The separator is kept, and a colon counts as one: C:X.TXT gives C:.
  const std::size_t end = pattern.find_last_of("\\/:");
  return end == std::string_view::npos
             ? ""
             : std::string(pattern.substr(0, end + 1));
}

std::string ListingEntry(const hostfs::Match& match) {
  const std::size_t dot = match.dos_name.find('.');
  std::string name = match.dos_name.substr(0, dot);
  std::string extension =
      dot == std::string::npos ? "" : match.dos_name.substr(dot);
  // Padding makes the columns line up: 8 for the name, 4 for the dot and extension, 6 for the
  // directory mark, 18 in all. README.TXT becomes README and two blanks, .TXT, then six blanks.
  name.resize(8, ' ');
  extension.resize(4, ' ');
  return name + extension + (match.directory ? "<DIR> " : "      ");
}

// A replacement begun for a file to be written: found by its DOS path,
// open on no channel, its temporary file made.
struct Replacing {
  hostfs::Target target;
  FileContext file;
  hostfs::Replacement replacement;
};

Replacing BeginReplacing(std::string_view path, hostfs::Links links) {
  Replacing replacing;
  // The order matters: the lookup error and the open-channel test come before Begin, so no
  // temporary file is made for a path that is turned down.
  replacing.target = hostfs::FindTarget(path, links);
  const hostfs::Target& target = replacing.target;
  replacing.file = {std::string(path), target.host_path};
  Check(target.error, replacing.file);
  // A file that does not exist is passed with an empty id, which leaves the host path to decide.
  if (OpenOnAChannel(target.exists ? target.id : hostfs::FileId{},
                     target.host_path))
    Fail(kFileAlreadyOpen, replacing.file);
  CheckReplacement(replacing.replacement.Begin(target), replacing.replacement,
                   replacing.file);
  return replacing;
}

}  // namespace

void OpenForInput(std::string_view path, int channel) {
  // The channel is checked before the path is looked up, so a bad channel is reported even when
  // the file is missing too.
  CheckNumber(channel);
  CheckFree(channel);
  const hostfs::FoundFile found = hostfs::FindFile(path);
  if (found.error != kOk)
    Fail(found.error, {std::string(path), HostPathSought(path)});
  FileContext file{std::string(path), found.host_path};
  const hostfs::Opened opened = hostfs::OpenForReading(found.host_path);
  Check(opened.error, file);
  g_inputs[channel] =
      std::make_unique<InputFile>(opened.handle, found.id, std::move(file));
  // Undone by CloseChannel and CloseAllChannels, which clear the mark when they drop the file.
  MarkInputChannel(channel, true);
}

void OpenForOutput(std::string_view path, int channel) {
  CheckNumber(channel);
  CheckFree(channel);
  Replacing replacing = BeginReplacing(path, hostfs::Links::Follow);
  // The entry is made only after BeginReplacing has succeeded, so a failed open leaves the channel
  // free.
  auto& output = g_outputs[channel];
  output =
      std::make_unique<OutputFile>(channel, std::move(replacing.replacement),
                                   replacing.target, std::move(replacing.file));
  // The console gets a pointer it does not own. It has to be detached before the object is
  // destroyed, as both closing functions do.
  AttachOutputChannel(channel, output.get());
}

std::string ReadLine(int channel) { return Input(channel).ReadLine(); }

std::string ReadText(int channel, std::size_t most) {
  return Input(channel).ReadText(most);
}

void RaiseLineFault(int channel, int error, int line, std::string problem) {
  FileContext file = Input(channel).AtLine(line);
  file.problem = std::move(problem);
  Fail(error, file);
}

// This may read the next chunk from the file, so a read error can be raised here as well.
bool AtEnd(int channel) { return !Input(channel).Available(); }

FileContext ChannelFile(int channel) { return Input(channel).file(); }

void CloseChannel(int channel) {
  CheckNumber(channel);
  if (const auto input = g_inputs.find(channel); input != g_inputs.end()) {
    // The file leaves the table before it is closed, so the channel is free again even if closing
    // fails. The line is set to 0 because such a failure belongs to no line.
    const std::unique_ptr<InputFile> file = std::move(input->second);
    g_inputs.erase(input);
    MarkInputChannel(channel, false);
    FileContext closed = file->file();
    closed.line = 0;
    Check(file->Close(), closed);
    return;
  }
  const auto output = g_outputs.find(channel);
  if (output == g_outputs.end()) return;
  const std::unique_ptr<OutputFile> file = std::move(output->second);
  g_outputs.erase(output);
  // Flush has already abandoned the file, detached it from the console and raised the error, so
  // nothing is left to commit.
  if (file->failed()) return;
  // Detached before Commit, which may raise: the object is destroyed on the way out, and the
  // console would be left with a pointer to it.
  AttachOutputChannel(channel, nullptr);
  file->Commit();
}

void CloseAllChannels() {
  // Working outputs are detached before the table is cleared, since clearing destroys the objects
  // the console points to. Without a Commit, text still waiting in them is dropped.
  for (const auto& [number, output] : g_outputs)
    if (!output->failed()) AttachOutputChannel(number, nullptr);
  g_outputs.clear();
  for (const auto& [number, input] : g_inputs) MarkInputChannel(number, false);
  g_inputs.clear();
}

void ResetDisk() {
  CloseAllChannels();
  g_search = MatchState{};
}

std::string CurrentDirectory() {
  const hostfs::DosDirectory directory = hostfs::CurrentDirectory(0);
  Check(directory.error);
  return directory.path;
}

std::string DosFormOf(const std::string& host_path) {
  const hostfs::DosDirectory directory = hostfs::DosPathOf(host_path);
  return directory.error == kOk ? directory.path : "";
}

std::string FirstMatch(std::string_view pattern) {
  // Cleared first, so that a search that fails leaves none running and a following NextMatch is an
  // error.
  g_search = MatchState{};
  const hostfs::Search found = hostfs::FindMatches(pattern, false);
  if (found.error != kOk && !NothingToSearch(found.error)) Fail(found.error);
  // The names are all copied at once, so files deleted between two calls do not disturb the
  // stepping.
  for (const hostfs::Match& match : found.matches)
    g_search.names.push_back(
        {match.dos_name,
         match.host_path.substr(match.host_path.rfind('/') + 1)});
  // Set even when nothing was found: NextMatch then gives "" and ends the search itself.
  g_search.running = true;
  return NextMatch();
}

std::string NextMatch() {
  // With two names found, FirstMatch gives the first, the next call the second, the one after that
  // "", and a further call raises the error.
  if (!g_search.running) Fail(kIllegalFunctionCall);
  if (g_search.next < g_search.names.size())
    return g_search.names[g_search.next++].dos_name;
  g_search.running = false;
  return "";
}

std::string MatchHostName() {
  if (!g_search.running || g_search.next == 0) return "";
  return g_search.names[g_search.next - 1].host_name;
}

int CountMatching(std::string_view pattern) {
  const hostfs::Search found = hostfs::FindMatches(pattern, false);
  const FileContext searched{std::string(pattern), ""};
  // Unlike FirstMatch, which turns some search errors into an empty result, this raises them all.
  Check(found.error, searched);
  if (found.matches.empty()) Fail(kFileNotFound, searched);
  return static_cast<int>(found.matches.size());
}

void DeleteMatching(std::string_view pattern) {
  const hostfs::Search found = hostfs::FindMatches(pattern, false);
  const FileContext searched{std::string(pattern), ""};
  Check(found.error, searched);
  if (found.matches.empty()) Fail(kFileNotFound, searched);
  const auto matched = [&](const hostfs::Match& match) {
    // Errors name the file as the user would write it: for C:\X\*.TXT and the match A.TXT,
    // C:\X\A.TXT.
    return FileContext{DirectoryPart(pattern) + match.dos_name,
                       match.host_path};
  };
  // Nothing is deleted while any of the files is open on a channel.
  for (const hostfs::Match& match : found.matches)
    if (OpenOnAChannel(match.id, match.host_path))
      Fail(kFileAlreadyOpen, matched(match));
  // The first failure stops the loop. If the second of three files cannot be removed, the first is
  // already gone and the third stays.
  for (const hostfs::Match& match : found.matches)
    Check(hostfs::RemoveFile(match.host_path), matched(match));
}

bool FileExists(std::string_view path) {
  return hostfs::FindTarget(path).exists;
}

bool DirectoryMissing(std::string_view directory) {
  std::string pattern(directory);
  // C:\TABLES becomes C:\TABLES\*.*, and an empty name becomes *.*, the working directory. Other
  // search errors, such as no match, do not count as missing.
  if (!pattern.empty() && pattern.back() != '\\') pattern += '\\';
  return hostfs::FindMatches(pattern + "*.*", false).error == kPathNotFound;
}

void ListDirectory(std::string_view pattern) {
  const char drive = hostfs::DriveOf(pattern);
  if (drive == 0) Fail(kBadFileName);
  const hostfs::DosDirectory directory = hostfs::CurrentDirectory(drive);
  Check(directory.error);
  Print(directory.path);
  const hostfs::Search found = hostfs::FindMatches(pattern, true);
  Check(found.error);
  if (found.matches.empty()) Fail(kFileNotFound);
  for (std::size_t i = 0; i < found.matches.size(); ++i) {
    Print(ListingEntry(found.matches[i]), Ending::None);
    // Six entries get a line end after the fourth (i is 3) here, and one after the sixth below.
    if (i % 4 == 3) PrintLine();
  }
  // A full last line has had its line end already.
  if (found.matches.size() % 4 != 0) PrintLine();
  const hostfs::FreeSpace space = hostfs::FreeSpaceOf(found.host_directory);
  Check(space.error);
  Print(WholeNumberForm(space.bytes), Ending::None);
  Print("Bytes free");
}

WholeFile ReadWholeFile(std::string_view path) {
  const hostfs::Opened opened = hostfs::OpenEntryForReading(path);
  WholeFile file;
  // Tested before the error, so a refused name comes back as a result for the caller to handle and
  // is not raised.
  if (opened.refused) {
    file.refused = true;
    return file;
  }
  const FileContext context{std::string(path), ""};
  Check(opened.error, context);
  std::string chunk(kChunk, '\0');
  for (;;) {
    const hostfs::ReadResult read =
        hostfs::ReadSome(opened.handle, chunk.data(), kChunk);
    if (read.error != kOk) {
      // No object owns this handle, so it has to be closed by hand before the error is raised.
      hostfs::CloseFile(opened.handle);
      Fail(read.error, context);
    }
    if (read.count == 0) break;
    // A read may bring less than a full chunk, so only the bytes that arrived are added.
    file.bytes.append(chunk, 0, read.count);
  }
  Check(hostfs::CloseFile(opened.handle), context);
  return file;
}

void ReplaceWholeFile(std::string_view path, std::string_view bytes) {
  Replacing replacing = BeginReplacing(path, hostfs::Links::Refuse);
  hostfs::Replacement& replacement = replacing.replacement;
  // Abandon comes first so that the report can name a leftover temporary file. CheckReplacement
  // then raises, so Commit is not reached after a failed write.
  if (const int error = replacement.Write(bytes); error != kOk) {
    replacement.Abandon();
    CheckReplacement(error, replacement, replacing.file);
  }
  CheckReplacement(replacement.Commit(), replacement, replacing.file);
}

RewriteLock::RewriteLock(std::string_view path,
                         const std::function<void()>& waiting,
                         const hostfs::DirectoryLock::Waits& waits) {
  const hostfs::Target target = hostfs::FindTarget(path, hostfs::Links::Refuse);
  const std::size_t slash = target.host_path.rfind('/');
  // A file that cannot be found is not read or replaced either: its own
  // error comes from there.
  if (slash == std::string::npos) return;
  // The lock is taken on the file's directory. /home/a/T.TXT gives /home/a, while /T.TXT needs the
  // special case, because cutting at position 0 would leave an empty name.
  const std::string directory =
      slash == 0 ? "/" : target.host_path.substr(0, slash);
  Check(lock_.Take(directory, waits, waiting),
        {std::string(path), target.host_path});
}

FileNames NamesOf(std::string_view path) {
  const hostfs::FoundFile found = hostfs::FindFile(path);
  if (found.error == kOk)
    return {found.dos_name,
            found.host_path.substr(found.host_path.rfind('/') + 1)};
  const std::size_t split = path.find_last_of("\\/:");
  const std::string name(
      path.substr(split == std::string_view::npos ? 0 : split + 1));
  return {hostfs::IsShortName(name) ? hostfs::UpperCase(name) : "", name};
}
