// A Markdown text parsed into cmark-gfm's tree, with GitHub's tables and
// strikethrough and Obsidian's highlights, within a bound of memory.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

struct cmark_node;
struct cmark_parser;

class MarkdownParser {
 public:
  // A parse that would hold more than `most_bytes` stops, and then gives no
  // tree.
  explicit MarkdownParser(std::size_t most_bytes);
  MarkdownParser(const MarkdownParser&) = delete;
  MarkdownParser& operator=(const MarkdownParser&) = delete;
  ~MarkdownParser();

  // Gives the parser more of the text; false once the parse has stopped.
  bool Feed(std::string_view bytes);
  // What the parse holds now.
  std::size_t held() const;
  // The document, or null when the parse stopped. The parser is done then.
  std::shared_ptr<cmark_node> Finish();

 private:
  class Memory;
  std::shared_ptr<Memory> memory_;
  cmark_parser* parser_ = nullptr;
};
