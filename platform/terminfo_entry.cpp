/*
 * Finds the compiled entry for a terminal type on the host, parses it and keeps it in one
 * process-wide variable that the capability queries read. Loading walks the directory list in
 * order, tries two folder names in each, and stops at the first file that can be both read and
 * parsed. Before a load succeeds, after a failed one and after a free, the queries answer as
 * though the entry had no capabilities.
 */
#include "platform/terminfo_entry.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/terminfo_file.h"

namespace {

// Larger than any entry the terminfo compiler writes.
constexpr std::size_t kLargestEntry = 64 * 1024;

std::optional<TerminfoEntry> g_entry;

// The places to look, in order. The environment is not heeded by a
// program that runs with other rights than its user's.
std::vector<std::string> Directories() {
  std::vector<std::string> directories;
  const bool heed_environment = getuid() == geteuid() && getgid() == getegid();
  if (heed_environment) {
    if (const char* terminfo = std::getenv("TERMINFO"); terminfo && *terminfo)
      directories.emplace_back(terminfo);
    if (const char* home = std::getenv("HOME"); home && *home)
      directories.push_back(std::string(home) + "/.terminfo");
    if (const char* list = std::getenv("TERMINFO_DIRS"); list && *list) {
      std::string_view rest(list);
      for (;;) {
        const std::size_t colon = rest.find(':');
        const std::string_view one = rest.substr(0, colon);
        // An empty element stands for /etc/terminfo: "a::b" gives a, /etc/terminfo and b.
        directories.emplace_back(one.empty() ? "/etc/terminfo" : one);
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
      }
    }
  }
  for (const char* system :
       {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"})
    directories.emplace_back(system);
  return directories;
}

// The bytes of a regular file of at most kLargestEntry bytes.
std::optional<std::string> ReadEntryFile(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path names a FIFO.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char chunk[8192];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    // End of file, a failed read and an oversized file share this exit, so the descriptor is
    // closed in each case; only end of file yields the bytes.
    if (got <= 0 ||
        bytes.size() + static_cast<std::size_t>(got) > kLargestEntry) {
      close(fd);
      if (got == 0) return bytes;
      return std::nullopt;
    }
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

}  // namespace

bool LoadTerminfoEntry(const char* type) {
  // Clearing first means that a refused name or a failed search leaves no earlier entry current.
  g_entry.reset();
  // A name is a file's name within its letter's folder, never a path.
  const std::string_view name(type == nullptr ? "" : type);
  if (name.empty() || name.size() > 255 ||
      name.find('/') != std::string_view::npos || name == "." || name == "..")
    return false;
  char hex[3];
  // The cast keeps a negative char to two digits. For "xterm" the folders tried are x and then 78.
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
  for (const std::string& directory : Directories()) {
    for (const std::string& folder :
         {std::string(1, name[0]), std::string(hex)}) {
      const auto bytes =
          ReadEntryFile(directory + "/" + folder + "/" + std::string(name));
      if (!bytes) continue;
      g_entry = TerminfoEntry::Parse(*bytes);
      if (g_entry) return true;
    }
  }
  return false;
}

void FreeTerminfoEntry() { g_entry.reset(); }

std::optional<std::string> TerminfoCapability(const char* name) {
  return g_entry ? g_entry->String(name) : std::nullopt;
}

bool TerminfoFlag(const char* name) { return g_entry && g_entry->Flag(name); }

int TerminfoNumber(const char* name) {
  return g_entry ? g_entry->Number(name) : -1;
}
