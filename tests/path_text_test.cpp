// The parts of a path as text give what the standard path library gives on
// this host, for the paths that tables, options and nested names hold.
#include "toolkit/path_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Edge cases of splitting: the empty path, runs of slashes, trailing slashes, dot elements and
// names with leading or several dots. For example, ".profile" has no extension, while "..tin" has
// the extension ".tin" and the stem ".".
const char* const kPaths[] = {
    "",
    "/",
    "//",
    "a",
    "a/",
    "a//",
    "/a",
    "//a",
    "/a/",
    "a/b",
    "a//b",
    "a/b/",
    "/a/b/c.tin",
    ".",
    "..",
    "./",
    "../",
    "/.",
    "/..",
    "/../a",
    "a/.",
    "a/..",
    "a/../",
    "a/./b",
    "a/b/..",
    "a/b/../",
    "../a/..",
    "a/../..",
    "../..",
    ".././..",
    "../a/../..",
    "x/./../y/.",
    "/srv/./t/..",
    "loot.tin",
    ".profile",
    "a/.profile",
    "t.old.TIN",
    "Tavern Names.tin",
    "dir.d/file",
    "file.",
    "a/b.",
    "..tin",
    "./x.json",
    "a/b/../../../c",
    "/a/b/../../..",
    "sub//../nested.md",
    "a/./",
    "./.",
    "a/...",
    "///",
    "///a//b//",
    "a/b//",
};

// The expected values are computed by std::filesystem, so a new path needs just a line in kPaths.
TEST(PathTextTest, ThePartsAreThoseOfThePathLibrary) {
  for (const std::string path : kPaths) {
    const fs::path reference(path);
    EXPECT_EQ(FileNameOf(path), reference.filename().string()) << path;
    EXPECT_EQ(ExtensionOf(path), reference.extension().string()) << path;
    EXPECT_EQ(StemOf(path), reference.stem().string()) << path;
    EXPECT_EQ(ParentOf(path), reference.parent_path().string()) << path;
    EXPECT_EQ(LexicallyNormal(path), reference.lexically_normal().string())
        << path;
    std::vector<std::string> elements;
    // A trailing slash yields an empty last element: "a/" gives "a" and "".
    for (const fs::path& element : reference) elements.push_back(element);
    // The elements are views, so they are copied into strings for the comparison while path is
    // still alive.
    const std::vector<std::string_view> ours = PathElements(path);
    EXPECT_EQ(std::vector<std::string>(ours.begin(), ours.end()), elements)
        << path;
  }
}

// Joining does not normalise: "a" and "sub/../y.md" give "a/sub/../y.md". An absolute name
// replaces the folder, and an empty name after "a" gives "a/".
TEST(PathTextTest, AJoinedPathIsThatOfThePathLibrary) {
  for (const std::string folder : {"", "/", "a", "a/", "/srv/tables", "."})
    for (const std::string name : {"x.tin", "sub/../y.md", "/abs", "", ".."})
      EXPECT_EQ(JoinPath(folder, name), (fs::path(folder) / name).string())
          << folder << " + " << name;
}

}  // namespace
