// A host folder's plain files, for a face that takes every table of a
// folder, and whether a host path is a folder.
#pragma once

#include <string>
#include <vector>

// What a host path is; links are followed.
enum class HostPathKind { kMissing, kFile, kFolder, kOther };
HostPathKind HostPathKindOf(const std::string& path);

// The names of the folder's regular files (links followed), in the order
// the folder gives them. 0, or the errno of the failure.
int FolderFiles(const std::string& folder, std::vector<std::string>& names);
