// The pure half of the host mapping: 8.3 names and aliases, wildcards, the
// parsing of DOS paths and the errno table. Nothing here touches the disk.
#include <algorithm>
#include <cerrno>
#include <numeric>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/hostfs.h"

namespace hostfs {
namespace {

// Counted in bytes, as Linux counts its limit for one name, so a name in UTF-8 may reach it with
// fewer characters.
constexpr std::size_t kHostNameMax = 255;

// Bytes above 127 are not in the set, so each byte of a UTF-8 letter counts as a character DOS
// does not allow.
bool IsDosNameChar(unsigned char c) noexcept {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
      (c >= '0' && c <= '9'))
    return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) !=
         std::string_view::npos;
}

char Upper(char c) noexcept {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char Lower(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The name must not be empty, since front() has no meaning on an empty string.
bool IsListed(const HostEntry& entry) {
  return entry.kind != EntryKind::Other && entry.name.front() != '.';
}

// The two parts an alias is made from, as Windows makes them: blanks and
// leading dots go, the last "." splits name from extension, other dots go,
// every character that DOS does not allow becomes "_".
struct AliasParts {
  std::string base;
  std::string extension;
};

std::string DosCharacters(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '.') continue;
    out += IsDosNameChar(static_cast<unsigned char>(c)) ? Upper(c) : '_';
  }
  return out;
}

AliasParts PartsForAlias(std::string_view host_name) {
  std::string name;
  for (char c : host_name)
    if (c != ' ') name += c;
  name.erase(0, name.find_first_not_of('.'));
  // Blanks and leading dots are gone before the split, so ".my notes.v2.text" gives the base
  // MYNOTESV2 and the extension TEX.
  const std::size_t dot = name.rfind('.');
  AliasParts parts;
  if (dot == std::string::npos) {
    parts.base = DosCharacters(name);
  } else {
    parts.base = DosCharacters(std::string_view(name).substr(0, dot));
    parts.extension =
        DosCharacters(std::string_view(name).substr(dot + 1)).substr(0, 3);
  }
  // Needed for a name made of nothing but blanks and dots; an alias needs a character before its
  // "~".
  if (parts.base.empty()) parts.base.assign(1, '_');
  return parts;
}

// Hands out aliases: the base cut so that "~" and the number fit in 8
// characters, numbered from 1 per 6-character stem and extension, skipping
// every name already taken.
class AliasMaker {
 public:
  // Keeps a reference to the caller's set, which must outlive the maker and also hold the plain
  // names already given.
  explicit AliasMaker(std::unordered_set<std::string>& taken) : taken_(taken) {}

  std::string Make(std::string_view host_name) {
    const AliasParts parts = PartsForAlias(host_name);
    // The stem only picks the counter: "My table.tin" and "My tablet.tin" share MYTABL.TIN and get
    // the numbers 1 and 2 if those are free.
    const std::string stem = parts.base.substr(0, 6) + "." + parts.extension;
    int& number = next_[stem];
    for (;;) {
      ++number;
      const std::string digits = std::to_string(number);
      // One digit leaves 6 characters of the base, two leave 5: MYTABL~9.TIN is followed by
      // MYTAB~10.TIN. The inner min keeps the unsigned subtraction from wrapping below 0.
      const std::size_t keep = std::min(
          parts.base.size(), 7 - std::min<std::size_t>(digits.size(), 7));
      std::string alias = parts.base.substr(0, keep) + "~" + digits;
      if (!parts.extension.empty()) alias += "." + parts.extension;
      // insert both tests and claims the name. A clash is possible with a plain name or, once the
      // base is cut shorter, with an alias of another stem; the next number is then tried.
      if (taken_.insert(alias).second) return alias;
    }
  }

 private:
  std::unordered_set<std::string>& taken_;
  std::unordered_map<std::string, int> next_;
};

}  // namespace

bool IsShortName(std::string_view name) noexcept {
  // Splitting at the first dot leaves a second one in the extension, where it fails the character
  // check: A.B.C is refused.
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8) return false;
  // A dot has to be followed by an extension, so "NAME." is not valid and gets an alias.
  if (dot != std::string_view::npos &&
      (extension.empty() || extension.size() > 3))
    return false;
  auto valid = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) {
      return IsDosNameChar(static_cast<unsigned char>(c));
    });
  };
  return valid(base) && valid(extension);
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Upper(c);
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

// Sorts indices instead of entries, so that each name lands at its entry's own place in the
// result. Within a group the plain 8.3 names are claimed first and the aliases made after, so no
// alias can take the name of a file that is really called that.
std::vector<std::string> ShortNames(const std::vector<HostEntry>& entries) {
  std::vector<std::size_t> order(entries.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Bytes are compared, so upper case sorts first: of README and readme, README keeps its name and
  // readme becomes README~1.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return entries[a].name < entries[b].name;
  });

  std::vector<std::string> names(entries.size());
  std::unordered_set<std::string> taken;
  AliasMaker aliases(taken);
  auto name_group = [&](bool listed) {
    for (std::size_t i : order) {
      if (IsListed(entries[i]) != listed) continue;
      const std::string& host = entries[i].name;
      // A name that fails either test stays empty, which marks it for the alias pass below.
      if (IsShortName(host) && taken.insert(UpperCase(host)).second)
        names[i] = UpperCase(host);
    }
    for (std::size_t i : order) {
      if (IsListed(entries[i]) != listed || !names[i].empty()) continue;
      names[i] = aliases.Make(entries[i].name);
    }
  };
  name_group(true);
  name_group(false);
  return names;
}

bool MatchesPattern(std::string_view dos_name, std::string_view pattern) {
  // Both sides become 8 + 3 fields padded with blanks; "?" matches anything
  // there, the padding included, and "*" turns the rest of its field into "?".
  auto fields = [](std::string_view name, bool is_pattern) {
    std::string out(11, ' ');
    const std::size_t dot = name.find('.');
    const std::string_view parts[2] = {name.substr(0, dot),
                                       dot == std::string_view::npos
                                           ? std::string_view()
                                           : name.substr(dot + 1)};
    const std::size_t start[2] = {0, 8};
    const std::size_t width[2] = {8, 3};
    for (int p = 0; p < 2; ++p) {
      for (std::size_t i = 0; i < parts[p].size() && i < width[p]; ++i) {
        if (is_pattern && parts[p][i] == '*') {
          // Whatever follows the star in its part is ignored: "A*B.T" gives an A, seven "?", a T
          // and two blanks, which asks for a one-letter extension.
          std::fill(out.begin() + static_cast<long>(start[p] + i),
                    out.begin() + static_cast<long>(start[p] + width[p]), '?');
          break;
        }
        out[start[p] + i] = Upper(parts[p][i]);
      }
    }
    return out;
  };
  const std::size_t dot = pattern.find('.');
  if (dot != std::string_view::npos &&
      pattern.find('.', dot + 1) != std::string_view::npos)
    return false;
  const std::string name = fields(dos_name, false);
  const std::string mask = fields(pattern, true);
  for (std::size_t i = 0; i < 11; ++i)
    if (mask[i] != '?' && mask[i] != name[i]) return false;
  return true;
}

std::string NewHostName(std::string_view dos_name) {
  const bool has_lower =
      std::any_of(dos_name.begin(), dos_name.end(),
                  [](char c) { return c >= 'a' && c <= 'z'; });
  return has_lower ? std::string(dos_name) : LowerCase(dos_name);
}

DosPath ParseDosPath(std::string_view path) {
  DosPath parsed;
  auto bad = [&parsed] {
    parsed.error = kBadFileName;
    return parsed;
  };
  if (path.empty()) return bad();
  if (path.size() >= 2 && path[1] == ':') {
    const char letter = Upper(path[0]);
    if (letter < 'A' || letter > 'Z') return bad();
    parsed.drive = letter;
    path.remove_prefix(2);
    // Returns here because front() and back() below need at least one character.
    if (path.empty()) {
      parsed.ends_in_separator = true;
      return parsed;
    }
  }
  auto is_separator = [](char c) { return c == '\\' || c == '/'; };
  parsed.absolute = is_separator(path.front());
  parsed.ends_in_separator = is_separator(path.back());
  std::string component;
  // Runs one step past the end, so that the last component is stored like those before a
  // separator.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || is_separator(path[i])) {
      if (!component.empty()) parsed.components.push_back(component);
      component.clear();
      continue;
    }
    const char c = path[i];
    // The cast matters where char is signed: bytes of UTF-8 names would be negative there and
    // refused as control characters.
    if (static_cast<unsigned char>(c) < 32 || c == ':') return bad();
    component += c;
  }
  for (std::size_t i = 0; i < parsed.components.size(); ++i) {
    const std::string& part = parsed.components[i];
    // After a closing separator no component counts as the last, so "A*\" is refused while "A*" is
    // allowed.
    const bool last =
        i + 1 == parsed.components.size() && !parsed.ends_in_separator;
    if (!last && part.find_first_of("*?") != std::string::npos) return bad();
    if (part.front() == '.' && part != "." && part != "..") return bad();
    if (part.size() > kHostNameMax) return bad();
  }
  return parsed;
}

// on_directory matters only for ENOENT and ELOOP; ENOTDIR already says that something on the way
// is not a directory. An errno without a case of its own ends as kDeviceIoError.
int ErrorForErrno(int error, bool on_directory) noexcept {
  switch (error) {
    case 0:
      return kOk;
    case ENOENT:
    case ELOOP:
      return on_directory ? kPathNotFound : kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBUSY:
    case ETXTBSY:
    case EEXIST:
      return kAccessError;
    case EROFS:
      return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return kBadFileName;
    case ENXIO:
    case ENODEV:
      return kDeviceUnavailable;
    case ENOMEDIUM:
      return kDiskNotReady;
    case EMEDIUMTYPE:
      return kDiskMediaError;
    case ENOMEM:
      return kOutOfMemory;
    default:
      return kDeviceIoError;
  }
}

}  // namespace hostfs
