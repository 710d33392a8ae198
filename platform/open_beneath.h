// Opening a file by a path that has to stay beneath a folder, such as a
// table that another table names: the path is resolved and the file opened
// in one step, so that a link swapped in meanwhile cannot lead outside, and
// what was opened is what is then checked and read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hostfs {

// What OpenBeneath reports when it found something that is no plain file (a
// directory, a pipe, a device): nothing is left open.
inline constexpr int kNotPlainFile = -3;

struct OpenedBeneath {
  int handle = -1;
  // 0 when open; else an errno (EXDEV: the path leads outside the folder,
  // ELOOP: a loop of links, ENAMETOOLONG, ENOENT, ...) or kNotPlainFile.
  int error = 0;
  std::uint64_t size = 0;
  // The same for every path of one file, "device:inode".
  std::string identity;
};

// The folder as a handle to open paths beneath, or -1 with errno set.
int OpenFolder(const std::string& host_path);
void CloseFolder(int folder);

// Opens the plain file at the relative `path` beneath `folder` for
// reading. Links are followed only while they stay beneath it; ".." may
// climb back up to it, never above. With the kernel's openat2 the kernel
// resolves the path; without it (or while renames elsewhere keep it from
// telling where a ".." leads), it is walked one part at a time, each
// folder opened without following a link and each link resolved here. A
// pipe or a device is opened without waiting and refused.
OpenedBeneath OpenBeneath(int folder, std::string_view path);

// The identity OpenBeneath gives the file at `host_path`; "" when it
// cannot be told.
std::string IdentityOf(const std::string& host_path);

// For tests: walk every path a part at a time, as where the kernel has no
// openat2.
void WalkPartsAlways(bool always);

}  // namespace hostfs
