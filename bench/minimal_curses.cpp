// The yardstick of the start-up benchmark: the least a curses program does
// to show a screen like the main menu and wait for a key.
#include <curses.h>

#include <clocale>

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  start_color();
  init_pair(1, COLOR_GREEN, COLOR_BLACK);
  attrset(COLOR_PAIR(1));
  mvaddstr(0, 31, "Dicewright v 8.4");
  mvaddstr(4, 35, "Main Menu");
  attrset(A_NORMAL);
  mvaddstr(1, 0,
           "Rcds:  0 Shares:  0 Bias:   0.0000 One:    0.0000 Die: d   0");
  mvhline(2, 0, '-', 80);
  mvaddstr(7, 14, "Press         Action");
  mvaddstr(8, 14, "1             Read in a .TIN file");
  mvaddstr(9, 14, "2             Edit a .TIN file");
  mvaddstr(10, 14, "4             Write .TXT file");
  mvaddstr(11, 14, "5             View generated table");
  mvaddstr(12, 14, "6             Write .HTM output");
  mvaddstr(13, 14, "ENTER         Generate");
  mvaddstr(15, 14, "Q             Quit");
  refresh();
  getch();
  endwin();
  return 0;
}
