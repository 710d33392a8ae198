#include "app/menu.h"
#include "toolkit/run_error.h"

int main() {
  try {
    ProgramStart();
  } catch (const ProgramEnd& end) {
    return end.exit_code;
  }
  return 0;
}
