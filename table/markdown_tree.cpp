#include "table/markdown_tree.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "toolkit/strings.h"
#include "toolkit/text.h"

namespace {

// The pieces the parser is fed, each ended at a line end after this size.
constexpr std::size_t kPieceSize = std::size_t{64} << 10;
// The lines with a stray byte that are noted each; one more note says that
// there are more.
constexpr std::size_t kMostNotedLines = 100;

// cmark-gfm cannot report an allocation that fails: it takes what its
// allocator gives. So the memory of a parse is counted here, and an
// allocation past the parse's bound jumps back out of the parser to where
// the parse step began, which then frees every block the parse held. Only C
// frames and the trivial frames below lie between the two.
class ParseMemory;
thread_local ParseMemory* tl_parsing = nullptr;

// What the C library's allocator keeps beside each block it gives, so that
// the count is what the process holds.
constexpr std::size_t kAllocatorOverhead = 16;

struct alignas(std::max_align_t) Block {
  Block* prev;
  Block* next;
  ParseMemory* owner;  // null for a block taken outside a parse step
  std::size_t size;
};

class ParseMemory {
 public:
  explicit ParseMemory(std::size_t most) : most_(most) {}
  ParseMemory(const ParseMemory&) = delete;
  ParseMemory& operator=(const ParseMemory&) = delete;
  ~ParseMemory() {
    while (first_ != nullptr) {
      Block* const block = first_;
      Unlink(block);
      std::free(block);
    }
  }

  std::size_t live() const { return live_; }
  static std::size_t Held(std::size_t size) {
    return sizeof(Block) + kAllocatorOverhead + size;
  }
  std::jmp_buf& jump() { return jump_; }

  static void* Allocate(std::size_t count, std::size_t size) {
    ParseMemory* const owner = tl_parsing;
    if (size != 0 && count > (SIZE_MAX - sizeof(Block)) / size)
      owner != nullptr ? std::longjmp(owner->jump_, 1) : std::abort();
    const std::size_t bytes = count * size;
    if (owner != nullptr) owner->Reserve(0, bytes);
    auto* const block =
        static_cast<Block*>(std::calloc(1, sizeof(Block) + bytes));
    if (block == nullptr)
      owner != nullptr ? std::longjmp(owner->jump_, 1) : std::abort();
    block->owner = owner;
    block->size = bytes;
    if (owner != nullptr) owner->Link(block);
    return block + 1;
  }

  static void* Resize(void* data, std::size_t bytes) {
    if (data == nullptr) return Allocate(1, bytes);
    Block* block = static_cast<Block*>(data) - 1;
    ParseMemory* const owner = block->owner;
    if (bytes > SIZE_MAX - sizeof(Block))
      owner != nullptr ? std::longjmp(owner->jump_, 1) : std::abort();
    if (owner != nullptr) {
      owner->Reserve(Held(block->size), bytes);
      owner->Unlink(block);
    }
    auto* const moved =
        static_cast<Block*>(std::realloc(block, sizeof(Block) + bytes));
    if (moved == nullptr) {
      if (owner == nullptr) std::abort();
      owner->Link(block);
      std::longjmp(owner->jump_, 1);
    }
    moved->size = bytes;
    if (owner != nullptr) owner->Link(moved);
    return moved + 1;
  }

  static void Release(void* data) {
    if (data == nullptr) return;
    Block* const block = static_cast<Block*>(data) - 1;
    if (block->owner != nullptr) block->owner->Unlink(block);
    std::free(block);
  }

 private:
  // The jump is taken only inside a parse step, where tl_parsing is set.
  // Jumps unless a block of `size` bytes fits, in place of `held` bytes.
  void Reserve(std::size_t held, std::size_t size) {
    if (size > most_ || live_ - held + Held(0) > most_ - size)
      std::longjmp(jump_, 1);
  }
  void Link(Block* block) {
    block->prev = nullptr;
    block->next = first_;
    if (first_ != nullptr) first_->prev = block;
    first_ = block;
    live_ += Held(block->size);
  }
  void Unlink(Block* block) {
    (block->prev != nullptr ? block->prev->next : first_) = block->next;
    if (block->next != nullptr) block->next->prev = block->prev;
    live_ -= Held(block->size);
  }

  std::size_t most_;
  std::size_t live_ = 0;
  Block* first_ = nullptr;
  std::jmp_buf jump_;
};

cmark_mem kCountedMemory = {ParseMemory::Allocate, ParseMemory::Resize,
                            ParseMemory::Release};

// Runs one step of the parse; false when it ran past the parse's bound, and
// then the parser and its tree are lost.
template <typename Step>
bool Within(ParseMemory& memory, const Step& step) {
  tl_parsing = &memory;
  if (setjmp(memory.jump()) != 0) {
    tl_parsing = nullptr;
    return false;
  }
  step();
  tl_parsing = nullptr;
  return true;
}

// Obsidian's highlight, "==text==", read as its text: its marks opened and
// closed by the rules of GitHub's "~~", and taken away once they pair, so
// that "\=" and code keep their "=" as the parser's own rules say.
cmark_node* MatchMark(cmark_syntax_extension*, cmark_parser*, cmark_node*,
                      unsigned char character, cmark_inline_parser* inlines) {
  if (character != '=') return nullptr;
  int left_flanking = 0;
  int right_flanking = 0;
  int punct_before = 0;
  int punct_after = 0;
  // A frame that the memory's jump may pass holds nothing to destroy.
  char marks[65] = {};
  const int run = cmark_inline_parser_scan_delimiters(
      inlines, sizeof marks - 1, '=', &left_flanking, &right_flanking,
      &punct_before, &punct_after);
  std::memset(marks, '=', static_cast<std::size_t>(run));
  cmark_node* const text =
      cmark_node_new_with_mem(CMARK_NODE_TEXT, &kCountedMemory);
  cmark_node_set_literal(text, marks);
  if (run == 2 && (left_flanking || right_flanking))
    cmark_inline_parser_push_delimiter(inlines, '=', left_flanking,
                                       right_flanking, text);
  return text;
}

delimiter* PairMarks(cmark_syntax_extension*, cmark_parser*,
                     cmark_inline_parser* inlines, delimiter* opener,
                     delimiter* closer) {
  delimiter* const after = closer->next;
  cmark_node_set_literal(opener->inl_text, "");
  cmark_node_set_literal(closer->inl_text, "");
  for (delimiter* delim = closer; delim != nullptr && delim != opener;) {
    delimiter* const before = delim->previous;
    cmark_inline_parser_remove_delimiter(inlines, delim);
    delim = before;
  }
  cmark_inline_parser_remove_delimiter(inlines, opener);
  return after;
}

// Made once, and kept for the program's life as the parser's own are.
cmark_syntax_extension* MarkExtension() {
  static cmark_syntax_extension* const mark = [] {
    cmark_syntax_extension* const made = cmark_syntax_extension_new("mark");
    cmark_syntax_extension_set_match_inline_func(made, MatchMark);
    cmark_syntax_extension_set_inline_from_delim_func(made, PairMarks);
    cmark_syntax_extension_set_special_inline_chars(
        made, cmark_llist_append(cmark_get_default_mem_allocator(), nullptr,
                                 reinterpret_cast<void*>('=')));
    cmark_syntax_extension_set_emphasis(made, 1);
    return made;
  }();
  return mark;
}

// The end of the piece that starts at `from`: just after a line end.
std::size_t PieceEnd(std::string_view bytes, std::size_t from) {
  if (bytes.size() - from <= kPieceSize) return bytes.size();
  const std::size_t end = bytes.find_first_of("\r\n", from + kPieceSize);
  if (end == std::string_view::npos) return bytes.size();
  if (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n')
    return end + 2;
  return end + 1;
}

// Counts the piece's line ends as the parser does (CR LF, CR or LF) into
// `line`, the number of the line being read, and notes each line with a
// byte that is not UTF-8. Gives the piece with each such byte as U+FFFD in
// `repaired`, or false when the piece is valid as it stands.
bool ReadPiece(std::string_view piece, int& line, std::string& repaired,
               std::vector<ImportProblem>& notes) {
  static const std::string kReplacement = Utf8Of(0xFFFD);
  bool stray = false;
  int noted_line = 0;
  std::size_t copied = 0;
  for (std::size_t at = 0; at < piece.size();) {
    const auto byte = static_cast<unsigned char>(piece[at]);
    if (byte < 0x80) {
      if (byte == '\n' ||
          (byte == '\r' && (at + 1 == piece.size() || piece[at + 1] != '\n')))
        ++line;
      ++at;
      continue;
    }
    const Character ch = CharacterAt(piece, at);
    if (ch.size > 1) {
      at += ch.size;
      continue;
    }
    if (!stray) repaired.clear();
    stray = true;
    repaired.append(piece, copied, at - copied);
    repaired += kReplacement;
    copied = ++at;
    if (noted_line == line) continue;
    noted_line = line;
    if (notes.size() < kMostNotedLines)
      notes.push_back(
          {line, "a byte that is not UTF-8 reads as \"" + kReplacement + "\""});
    else if (notes.size() == kMostNotedLines)
      notes.push_back({line,
                       "more lines from here on hold bytes that are not "
                       "UTF-8; each reads as \"" +
                           kReplacement + "\""});
  }
  if (stray) repaired.append(piece, copied);
  return stray;
}

// The lines of the text, split as the parser splits them: at CR LF, CR or
// LF; the last one without its end.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t from = 0;
  for (std::size_t at = text.find_first_of("\r\n"); at != std::string::npos;
       at = text.find_first_of("\r\n", from)) {
    lines.push_back(text.substr(from, at - from));
    from = at + (text.compare(at, 2, "\r\n") == 0 ? 2 : 1);
  }
  lines.push_back(text.substr(from));
  return lines;
}

// The YAML front matter that Obsidian and static site tools put first, from
// a line "---" to a line "---" or "...": its bytes and its lines. Markdown
// would take it for a rule and a heading.
struct FrontMatter {
  std::size_t size = 0;
  int lines = 0;
};

FrontMatter FrontMatterOf(std::string_view text) {
  const auto is_line = [](std::string_view line, std::string_view fence) {
    return TrimRight(line) == fence;
  };
  // Only its first lines are looked at: front matter is short.
  const std::string_view head = text.substr(0, std::size_t{64} << 10);
  const std::vector<std::string_view> lines = Lines(head);
  if (lines.size() < 2 || !is_line(lines[0], "---")) return {};
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    if (!is_line(lines[i], "---") && !is_line(lines[i], "...")) continue;
    const std::size_t end =
        static_cast<std::size_t>(lines[i + 1].data() - text.data());
    return {end, static_cast<int>(i) + 1};
  }
  return {};
}

}  // namespace

MarkdownTree ParseMarkdown(std::string_view bytes,
                           const MarkdownTreeLimits& limits) {
  cmark_gfm_core_extensions_ensure_registered();
  cmark_syntax_extension* const mark = MarkExtension();
  auto memory = std::make_shared<ParseMemory>(limits.most_bytes);
  MarkdownTree tree;
  // "~" alone is no mark: notes write "~5 gp" for about five.
  const int options = CMARK_OPT_DEFAULT | CMARK_OPT_STRIKETHROUGH_DOUBLE_TILDE;
  cmark_parser* parser = nullptr;
  if (!Within(*memory, [&] {
        parser = cmark_parser_new_with_mem(options, &kCountedMemory);
        for (const char* name : {"table", "strikethrough"})
          cmark_parser_attach_syntax_extension(
              parser, cmark_find_syntax_extension(name));
        cmark_parser_attach_syntax_extension(parser, mark);
      }))
    return tree;

  const std::string_view text = WithoutByteOrderMark(bytes);
  // The front matter is given as empty lines, so that every line keeps its
  // number.
  const FrontMatter front = FrontMatterOf(text);
  const std::string blank_lines(static_cast<std::size_t>(front.lines), '\n');
  if (!Within(*memory, [&] {
        cmark_parser_feed(parser, blank_lines.data(), blank_lines.size());
      }))
    return tree;
  int line = 1 + front.lines;
  std::string repaired;
  for (std::size_t from = front.size; from < text.size();) {
    if (memory->live() >= limits.feed_bytes) {
      tree.stopped_after = line - 1;
      break;
    }
    const std::size_t end = PieceEnd(text, from);
    const std::string_view piece = text.substr(from, end - from);
    const std::string_view fed =
        ReadPiece(piece, line, repaired, tree.notes) ? repaired : piece;
    if (!Within(*memory,
                [&] { cmark_parser_feed(parser, fed.data(), fed.size()); }))
      return tree;
    from = end;
  }
  cmark_node* document = nullptr;
  if (!Within(*memory, [&] { document = cmark_parser_finish(parser); }))
    return tree;
  cmark_parser_free(parser);
  // The tree's blocks are counted by the parse's memory, which must outlive
  // them.
  tree.document = std::shared_ptr<cmark_node>(
      document, [memory](cmark_node* node) { cmark_node_free(node); });
  return tree;
}
