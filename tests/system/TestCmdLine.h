#pragma once
// A command line as the program installed in its usual place gets it.
#include "CmdLine.h"

namespace tarvelo::test {

inline TCmdLine Line(QStringList args) {
  args.prepend(QStringLiteral("/opt/tarvelo/tarvelo"));
  return TCmdLine(args);
}

}  // namespace tarvelo::test
