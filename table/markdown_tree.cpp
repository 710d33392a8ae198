#include "table/markdown_tree.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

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

}  // namespace

class MarkdownParser::Memory : public ParseMemory {
 public:
  using ParseMemory::ParseMemory;
};

MarkdownParser::MarkdownParser(std::size_t most_bytes)
    : memory_(std::make_shared<Memory>(most_bytes)) {
  cmark_gfm_core_extensions_ensure_registered();
  cmark_syntax_extension* const mark = MarkExtension();
  // "~" alone is no mark: notes write "~5 gp" for about five.
  const int options = CMARK_OPT_DEFAULT | CMARK_OPT_STRIKETHROUGH_DOUBLE_TILDE;
  cmark_parser* parser = nullptr;
  if (!Within(*memory_, [&] {
        parser = cmark_parser_new_with_mem(options, &kCountedMemory);
        for (const char* name : {"table", "strikethrough"})
          cmark_parser_attach_syntax_extension(
              parser, cmark_find_syntax_extension(name));
        cmark_parser_attach_syntax_extension(parser, mark);
      }))
    return;
  parser_ = parser;
}

MarkdownParser::~MarkdownParser() {
  // After a jump the parser's blocks go with the memory.
  if (parser_ != nullptr) cmark_parser_free(parser_);
}

bool MarkdownParser::Feed(std::string_view bytes) {
  if (parser_ == nullptr) return false;
  if (!Within(*memory_,
              [&] { cmark_parser_feed(parser_, bytes.data(), bytes.size()); }))
    parser_ = nullptr;
  return parser_ != nullptr;
}

std::size_t MarkdownParser::held() const { return memory_->live(); }

std::shared_ptr<cmark_node> MarkdownParser::Finish() {
  if (parser_ == nullptr) return nullptr;
  cmark_node* document = nullptr;
  if (!Within(*memory_, [&] { document = cmark_parser_finish(parser_); })) {
    parser_ = nullptr;
    return nullptr;
  }
  cmark_parser_free(parser_);
  parser_ = nullptr;
  // The tree's blocks are counted by the parse's memory, which must outlive
  // them.
  return std::shared_ptr<cmark_node>(
      document,
      [memory = memory_](cmark_node* node) { cmark_node_free(node); });
}
