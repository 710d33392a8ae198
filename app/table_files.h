// The two file forms of the generated table, written onto a channel that is
// open for output. The writers wrap them in the file choice and the
// descriptions; the forms themselves are table/table_files.h's.
#pragma once

// The plain-text table in the table's encoding: centred title, heading, one
// line per entry, aligned by the columns a terminal shows.
void WriteTextFile(int channel);
// The HTML page, pure ASCII: head, a bordered table of range and result,
// closing tags; "&", "<" and ">" of the title and the results written as
// entities, every character beyond ASCII as a numeric reference.
void WriteHtmlFile(int channel);
