// Deletes a folder for good as the delete actions do, without a window, for timing against
// rm -rf (bench/run.sh, section R):
//   delete_bench DIR
// Exit status 0 when DIR is gone; otherwise what stayed goes to standard error and it is 1.
#include <cstdio>
#include <string>

#include "DeleteItems.h"

using namespace tarvelo;

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] != '/') {
    std::fprintf(stderr, "usage: %s /ABSOLUTE/DIR\n", argv[0]);
    return 2;
  }
  std::string path = argv[1];
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  TDeleteRun run;
  run.Root = path;  // the folder is its own scan root, reached from its parent
  run.Paths = {path};
  RunDelete(run);
  for (const TRemoveFailure& f : run.Failures) std::fprintf(stderr, "%s: %s\n", f.Path.c_str(), f.Reason.c_str());
  return run.Outcomes.size() == 1 && run.Outcomes[0] == TDeleteOutcome::Gone ? 0 : 1;
}
