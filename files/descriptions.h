// The per-directory store of one-line file descriptions (DESCRIPT.ION).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "toolkit/disk.h"
#include "toolkit/text.h"

// The file's description, or "" when there is none; never fails. Each line
// is decoded by itself: other programs' lines may be in either encoding.
std::string ReadDescription(std::string_view directory,
                            std::string_view file_name);

// The descriptions of one directory's files for a listing: the directory's
// DESCRIPT.ION read once, each listed file's description found in it as
// ReadDescription finds it, by the names the directory's search gave, so
// that no file is looked up again. The lines are indexed by the names that
// open them when read, so that a description is found in the same time
// however many lines the file has.
class DirectoryDescriptions {
 public:
  explicit DirectoryDescriptions(std::string_view directory);
  std::string Of(const FileNames& names) const;

 private:
  std::vector<std::string> lines_;  // the file's lines, code 0 dropped
  // The first line under each name: a host name as the line spells it, a
  // DOS name in upper case.
  std::unordered_map<std::string, std::size_t> by_host_name_;
  std::unordered_map<std::string, std::size_t> by_dos_name_;
};

// Records the description (40 columns) for the file; edit "Y" lets the user
// edit it first. Its line is written in the encoding; text typed on this
// host is UTF-8.
void WriteDescription(std::string_view directory, std::string_view file_name,
                      std::string_view description, std::string_view edit,
                      Encoding encoding = Encoding::kUtf8);

// Records the title (40 columns) for a table file just written and for the
// table-input file of the same name, in one rewrite of the directory's
// DESCRIPT.ION, in the table's encoding. Pre: path is a full path ending in
// the table file's extension.
void RecordTableDescriptions(std::string_view path, std::string_view title,
                             Encoding encoding);
