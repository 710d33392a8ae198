#include "platform/terminfo_entry.h"

#include <curses.h>
#include <term.h>

bool LoadTerminfoEntry(const char* type, int fd) {
  // With a place for the status, a missing entry is reported, not printed.
  int status = 0;
  return setupterm(type, fd, &status) == OK;
}

void FreeTerminfoEntry() {
  if (cur_term != nullptr) del_curterm(cur_term);
}
