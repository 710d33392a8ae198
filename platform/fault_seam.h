// The fault seam of the file operations, for the modules of the host's
// files beside hostfs: every system call of theirs passes here, so that a
// test can fail any of them (hostfs.h arms the faults).
#pragma once

#include <cerrno>

#include "platform/hostfs.h"

namespace hostfs {

// Runs a call again for as long as a signal interrupts it. The retries are
// outside the seam: an injected EINTR is retried like a real one.
template <class Call>
auto Retried(Call call) {
  decltype(call()) result;
  do result = call();
  while (result < 0 && errno == EINTR);
  return result;
}

// The armed fault's error when this call is the one to fail, else 0; each
// call is counted.
int FaultOf(Operation operation);
// Whether this call fails, with errno set to the fault's error.
bool Faulted(Operation operation);

}  // namespace hostfs
