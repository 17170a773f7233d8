// Writes a saved download list of made-up finished songs, for the benchmarks that start the
// programs over a long-used queue.
// Usage: saved_list_file TASKS FILE

#include <cstdio>

#include "bench_support.h"
#include "util/files.h"
#include "util/text.h"

int main(int argc, char** argv) {
  using namespace tunevale;
  if (argc != 3) {
    std::fputs("Usage: saved_list_file TASKS FILE\n", stderr);
    return 2;
  }
  const int count = SafeStrToInt(argv[1], -1);
  if (count < 0) {
    std::fprintf(stderr, "saved_list_file: not a number of tasks: %s\n", argv[1]);
    return 2;
  }
  const Status written =
      WriteFileAtomically(argv[2], SerializeSavedList(bench::MadeUpTasks(count, true)));
  if (!written) {
    std::fprintf(stderr, "saved_list_file: %s\n", written.error.c_str());
    return 1;
  }
  return 0;
}
