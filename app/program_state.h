// The whole program's state back as at program start, module by module:
// the disk channels and search, the host file system's faults and drives,
// the console, the command line, the random generator, the shared words,
// the selector's memory, the table model and the memos of the status header
// and the generation. The device stays plugged in. Screen tests and fuzz
// targets start every case from here.
#pragma once

void ResetProgramState();
