// The two file forms of the generated table, written onto a channel that is
// open for output. The writers wrap them in the file choice and the
// descriptions.
#pragma once

// The plain-text table: centred title, heading, one line per entry.
void WriteTextFile(int channel);
// The HTML page: head, a bordered table of range and result, closing tags;
// "&", "<" and ">" of the title and the results written as entities.
void WriteHtmlFile(int channel);
