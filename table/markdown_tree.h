// A Markdown file parsed into cmark-gfm's tree, with GitHub's tables and
// strikethrough, within a bound of memory that a file of any size keeps.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "table/imported_table.h"

struct cmark_node;

struct MarkdownTreeLimits {
  // The file is fed a piece at a time until the tree holds this much.
  std::size_t feed_bytes = 0;
  // A parse that would hold more stops and gives no tree.
  std::size_t most_bytes = 0;
};

struct MarkdownTree {
  // The document; null when the parse ran past `most_bytes`.
  std::shared_ptr<cmark_node> document;
  // The last line the parser was given, when it was not given the whole
  // file; 0 when it was.
  int stopped_after = 0;
  // Each line that holds a byte that is not UTF-8, which the parser was
  // given as U+FFFD.
  std::vector<ImportProblem> notes;
};

MarkdownTree ParseMarkdown(std::string_view bytes,
                           const MarkdownTreeLimits& limits);
