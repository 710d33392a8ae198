/*
 * Splits a path at its separators into elements that keep their offsets, and reads the parts of
 * the path from that list. The file name is the last element, the extension is cut from it and the
 * stem is what remains, so a change to the splitting reaches all three. Non-empty string_view
 * results point into the caller's text, which must outlive them; joining and normalising build new
 * strings.
 */
#include "toolkit/path_text.h"

namespace {

// An element and where it starts in its path.
struct Element {
  std::size_t at;
  std::string_view text;
};

// A run of separators counts as one: "a//b" gives "a" at 0 and "b" at 3.
std::vector<Element> ElementsAt(std::string_view path) {
  std::vector<Element> elements;
  std::size_t at = 0;
  if (!path.empty() && path[0] == '/') {
    while (at < path.size() && path[at] == '/') ++at;
    // A path of separators alone is its root, as it is written.
    elements.push_back({0, path.substr(0, at == path.size() ? at : 1)});
  }
  while (at < path.size()) {
    const std::size_t end = std::min(path.find('/', at), path.size());
    elements.push_back({at, path.substr(at, end - at)});
    at = end;
    while (at < path.size() && path[at] == '/') ++at;
    if (end < path.size() && at == path.size())
      elements.push_back({path.size(), path.substr(path.size())});
  }
  return elements;
}

// Names are cut at separators, so an element that starts with one can only be the root.
bool IsRoot(const Element& element) {
  return !element.text.empty() && element.text[0] == '/';
}

}  // namespace

std::string_view FileNameOf(std::string_view path) {
  const std::vector<Element> elements = ElementsAt(path);
  if (elements.empty() || IsRoot(elements.back())) return {};
  return elements.back().text;
}

std::string_view ExtensionOf(std::string_view path) {
  const std::string_view name = FileNameOf(path);
  // The last dot of ".." is at 1, so the test for a dot at 0 would let it through.
  if (name == "." || name == "..") return {};
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot);
}

std::string_view StemOf(std::string_view path) {
  const std::string_view name = FileNameOf(path);
  return name.substr(0, name.size() - ExtensionOf(path).size());
}

std::string_view ParentOf(std::string_view path) {
  const std::vector<Element> elements = ElementsAt(path);
  const bool only_root = elements.size() == 1 && IsRoot(elements[0]);
  if (elements.empty() || only_root) return path;
  if (elements.size() < 2) return {};
  const Element& parent = elements[elements.size() - 2];
  // The offset drops the whole run of separators: "a//b" gives "a".
  return path.substr(0, parent.at + parent.text.size());
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  if (folder.empty() || (!name.empty() && name[0] == '/'))
    return std::string(name);
  std::string joined(folder);
  if (joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

std::string LexicallyNormal(std::string_view path) {
  // An empty path also returns here unchanged, so path[0] below is valid.
  if (path.find_first_not_of('/') == std::string_view::npos)
    return std::string(path);
  const bool rooted = path[0] == '/';
  std::vector<std::string_view> names;
  bool ends_in_separator = false;
  for (const Element& element : ElementsAt(path)) {
    const std::string_view name = element.text;
    if (IsRoot(element)) continue;
    if (name.empty() || name == ".") {
      ends_in_separator = true;
    } else if (name == "..") {
      // A ".." cancels a name but not another "..", so "../../a" stays whole.
      if (!names.empty() && names.back() != "..") {
        names.pop_back();
        ends_in_separator = true;
      } else if (!(rooted && names.empty())) {
        names.push_back(name);
        ends_in_separator = false;
      }
    } else {
      names.push_back(name);
      ends_in_separator = false;
    }
  }
  std::string normal = rooted ? "/" : "";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) normal += '/';
    normal += names[i];
  }
  // "a/b/.." gives "a/", but "a/.." leaves no names and gives ".".
  if (ends_in_separator && !names.empty() && names.back() != "..")
    normal += '/';
  return normal.empty() ? "." : normal;
}

std::vector<std::string_view> PathElements(std::string_view path) {
  std::vector<std::string_view> elements;
  for (const Element& element : ElementsAt(path))
    elements.push_back(element.text);
  return elements;
}
