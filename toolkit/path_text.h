// The parts of a host path as text: its file name, extension, stem and
// folder, a path joined and made plain. Pure rules on the characters, with
// the results a POSIX path library gives: the host is never asked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The last element: "" for a path that ends in "/" ("a/b/") and for "/".
std::string_view FileNameOf(std::string_view path);

// The file name from its last dot on: "" when there is no dot, or only the
// first character is one (".profile"), and for "." and "..".
std::string_view ExtensionOf(std::string_view path);

// The file name without its extension.
std::string_view StemOf(std::string_view path);

// The path without its last element and the separators before it: "a" for
// "a/b", "a/b" for "a/b/", "/" for "/a", "" for "a"; "/" stays "/".
std::string_view ParentOf(std::string_view path);

// `name` within `folder`: "folder/name", with no second separator, `name`
// alone for an empty folder or an absolute name.
std::string JoinPath(std::string_view folder, std::string_view name);

// The same place written plainly: no empty or "." elements, "x/.." taken
// away, ".." right after the root dropped; "." for what is left of nothing.
// "a/./b/../c/" reads "a/c/".
std::string LexicallyNormal(std::string_view path);

// The elements of a path: "/" for its root, then each name; a path that
// ends in "/" after a name ends with an empty element.
std::vector<std::string_view> PathElements(std::string_view path);
