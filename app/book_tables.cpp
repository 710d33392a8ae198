#include "app/book_tables.h"

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "app/cli_tables.h"
#include "platform/byte_stream.h"
#include "toolkit/path_text.h"

namespace cli {

namespace {

// The path's elements after root's; the path itself when it is not in root.
std::string FromRoot(const std::string& path, const std::string& root) {
  if (root.empty() || root == ".") return path;
  const std::string prefix = root.ends_with('/') ? root : root + "/";
  if (path.starts_with(prefix)) return path.substr(prefix.size());
  return path;
}

// The lines of the messages written for one table, without the program's
// name before each.
std::vector<std::string> MessageLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (line.starts_with("dicewright: ")) line.erase(0, 12);
    if (!line.empty()) lines.push_back(std::move(line));
    at = end + 1;
  }
  return lines;
}

// A table as the page's rolling takes it: named from the book's folder,
// its texts as the page shows them.
RolledTable Shown(const RolledTable& table, const std::string& root) {
  RolledTable shown;
  shown.path = VisibleText(FromRoot(table.path, root));
  shown.table.title = VisibleText(table.table.title);
  shown.table.die = table.table.die;
  shown.table.dice_name = table.table.dice_name;
  for (const ExportRow& row : table.table.rows) {
    ExportRow visible;
    visible.range = row.range;
    visible.text = VisibleText(row.text);
    shown.table.rows.push_back(std::move(visible));
  }
  shown.dice = table.dice;
  shown.widths = table.widths;
  shown.lines = table.lines;
  return shown;
}

bool SameForm(const RolledTable& one, const RolledTable& other) {
  if (one.table.die != other.table.die || one.widths != other.widths ||
      one.dice.has_value() != other.dice.has_value() ||
      (one.dice && one.dice->formula != other.dice->formula) ||
      one.table.rows.size() != other.table.rows.size())
    return false;
  for (std::size_t row = 0; row < one.table.rows.size(); ++row) {
    const ExportRow& a = one.table.rows[row];
    const ExportRow& b = other.table.rows[row];
    if (a.range.low != b.range.low || a.range.high != b.range.high ||
        a.text != b.text)
      return false;
  }
  return true;
}

// Collects what the messages written since the last call say.
class Messages {
 public:
  ByteSink& sink() { return sink_; }
  std::string Taken() {
    std::string text = sink_.str().substr(taken_);
    taken_ = sink_.str().size();
    return text;
  }

 private:
  StringSink sink_;
  std::size_t taken_ = 0;
};

}  // namespace

BookTables ReadBookTables(const Invocation& run,
                          const std::vector<std::string>& paths,
                          const std::string& root) {
  BookTables book;
  Messages messages;
  // A nested table is read in the book as the command line reads it when
  // named: in its own format, whatever --from says of the named ones.
  Options nested_options = run.options;
  nested_options.from.reset();
  const Invocation named{run.options, run.in, run.out, messages.sink(),
                         run.out_is_terminal};
  const Invocation nested{nested_options, run.in, run.out, messages.sink(),
                          run.out_is_terminal};
  struct Queued {
    std::string path;
    bool named;
  };
  // A nested table is read again for each table that rolls on it; what it
  // says of itself is told once.
  std::set<std::string> told;
  const auto tell = [&](const std::string& text) {
    for (const std::string& line : MessageLines(text))
      if (told.insert(line).second) run.err << "dicewright: " << line << "\n";
  };
  std::deque<Queued> queue;
  std::set<std::string> queued;
  for (const std::string& path : paths)
    if (queued.insert(LexicallyNormal(path)).second)
      queue.push_back({LexicallyNormal(path), true});
  // The form that a result naming each table rolls on, by its path, and
  // the named forms in the order read.
  std::map<std::string, RolledTable> nested_forms;
  std::vector<RolledTable> named_forms;
  std::vector<std::size_t> named_sections;
  while (!queue.empty()) {
    const Queued next = queue.front();
    queue.pop_front();
    const Invocation& as = next.named ? named : nested;
    const std::string shown_path = VisibleText(FromRoot(next.path, root));
    std::optional<Prepared> prepared =
        Prepare(as, next.path, SourceTexts::kKept, Problems::kFatal);
    if (!prepared) {
      book.unreadable.push_back({shown_path, MessageLines(messages.Taken())});
      continue;
    }
    tell(messages.Taken());
    BookSection section;
    section.path = shown_path;
    section.folder = std::string(ParentOf(section.path));
    section.table = prepared->table;
    TableSet set = Nesting(as);
    std::vector<std::string> problems;
    const std::optional<std::size_t> number =
        AddToSet(set, *prepared, problems);
    tell(messages.Taken());
    if (!number) {
      for (const std::string& problem : problems)
        section.problems.push_back(VisibleText(problem));
      if (section.problems.empty())
        section.problems.push_back(prepared->path + " does not roll");
      book.sections.push_back(std::move(section));
      continue;
    }
    named_forms.push_back(Shown(set[*number], root));
    named_sections.push_back(book.sections.size());
    book.sections.push_back(std::move(section));
    // Every table it rolls on is in the book, whether named or not.
    std::vector<std::size_t> walk{*number};
    std::set<std::size_t> seen{*number};
    while (!walk.empty()) {
      const std::size_t table = walk.back();
      walk.pop_back();
      for (const std::size_t named_table : set.NamedTables(table)) {
        if (!seen.insert(named_table).second) continue;
        walk.push_back(named_table);
        const RolledTable& found = set[named_table];
        const std::string host = LexicallyNormal(found.path);
        nested_forms.emplace(VisibleText(FromRoot(host, root)),
                             Shown(found, root));
        if (queued.insert(host).second) queue.push_back({host, false});
      }
    }
  }
  // Ids by path, so that a book gives its sections the same ids each time.
  std::map<std::string, std::size_t> by_path;
  for (std::size_t i = 0; i < book.sections.size(); ++i)
    by_path.emplace(book.sections[i].path, i);
  std::set<std::string> taken;
  for (const auto& [path, index] : by_path)
    book.sections[index].id = SectionId(StemOf(path), taken);
  for (std::size_t i = 0; i < named_forms.size(); ++i) {
    BookRollTable table;
    table.id = book.sections[named_sections[i]].id;
    table.rolled = std::move(named_forms[i]);
    const auto form = nested_forms.find(table.rolled.path);
    table.nested =
        form != nested_forms.end() && SameForm(form->second, table.rolled);
    if (table.nested) nested_forms.erase(form);
    book.rolls.push_back(std::move(table));
  }
  for (auto& [path, form] : nested_forms) {
    BookRollTable table;
    if (const auto section = by_path.find(path); section != by_path.end())
      table.id = book.sections[section->second].id;
    table.named = false;
    table.rolled = std::move(form);
    book.rolls.push_back(std::move(table));
  }
  return book;
}

}  // namespace cli
