// The generated table as the interactive program writes it with "Write to
// .TXT" and "Write to .HTM", made from the table alone: any face that holds
// a generated table writes these files byte for byte as the interactive
// program does.
//
// Both show what the interactive program's table model holds of a table:
// the title cut to its 80 columns, every result cut to its 65 and filled
// with blanks to them, and each end of a range in the console's number form.
#pragma once

#include <string>

#include "table/export_formats.h"

// The plain-text table in the table's encoding, its lines ended by CR LF:
// the title centred on column 40, a heading with the die, and one line per
// row with its range and, from column 15, its result.
std::string TxtFile(const ExportTable& table);
void TxtFile(const ExportTable& table, FormatOutput& out);

// The HTML page of upper-case tags, pure ASCII in either encoding: head, a
// bordered table of range and result, closing tags. "&", "<" and ">" of the
// title and the results are written as entities, every character beyond
// ASCII as a numeric reference.
std::string HtmFile(const ExportTable& table);
void HtmFile(const ExportTable& table, FormatOutput& out);
