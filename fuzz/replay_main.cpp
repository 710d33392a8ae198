// Replays saved inputs through a fuzz target without libFuzzer, so that the
// ordinary build runs every target's properties on its corpus:
//   NAME_replay PATH...   each file given, and each file of each directory
// A broken property aborts as it does under the fuzzer; the input that broke
// it is named on standard error first. Exit status 1 when a path cannot be
// read or no input was given at all.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc,
                                                          char*** argv);
// Present where the sanitizers are linked in: their reports end the process
// with _exit, past any signal handler.
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(
    void (*callback)());

namespace {

// The input being replayed, kept where a dying process can still write it.
char g_current[4096] = "";

void SayCurrent() {
  constexpr char kLead[] = "\nthe input that failed: ";
  ssize_t ignored = write(STDERR_FILENO, kLead, sizeof kLead - 1);
  ignored = write(STDERR_FILENO, g_current, std::strlen(g_current));
  ignored = write(STDERR_FILENO, "\n", 1);
  (void)ignored;
}

void OnFatalSignal(int signal_number) {
  SayCurrent();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// A broken property aborts; the sanitizers report the faults that would
// otherwise be signals themselves.
void NameFailingInputs() {
  signal(SIGABRT, OnFatalSignal);
  if (__sanitizer_set_death_callback != nullptr) {
    __sanitizer_set_death_callback(SayCurrent);
    return;
  }
  for (const int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
    signal(signal_number, OnFatalSignal);
}

// The files a path names, in name order; false when it cannot be read.
bool CollectInputs(const std::filesystem::path& path,
                   std::vector<std::filesystem::path>& inputs) {
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error)) {
    inputs.push_back(path);
    return true;
  }
  std::filesystem::directory_iterator entries(path, error);
  if (error) return false;
  std::vector<std::filesystem::path> found;
  for (const auto& entry : entries)
    if (entry.is_regular_file(error)) found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  inputs.insert(inputs.end(), found.begin(), found.end());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PATH...\n", argv[0]);
    return 1;
  }
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    if (!CollectInputs(argv[i], inputs)) {
      std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
      return 1;
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "%s: no inputs to replay\n", argv[0]);
    return 1;
  }
  NameFailingInputs();
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  for (const auto& input : inputs) {
    const std::string name = input.string();
    std::snprintf(g_current, sizeof g_current, "%s", name.c_str());
    std::ifstream file(input, std::ios::binary);
    // Exactly the input's size, so that a read past its end is caught.
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
    if (!file.is_open() || file.bad()) {
      std::fprintf(stderr, "%s: cannot read %s\n", argv[0], name.c_str());
      return 1;
    }
    LLVMFuzzerTestOneInput(data.data(), data.size());
  }
  std::printf("%zu inputs replayed\n", inputs.size());
  return 0;
}
