// Writing the generated table as a text file or an HTML page.
#pragma once

void WriteTextTable();
void WriteHtmlTable();
