#pragma once
// Invariants of the engine: checked in Debug and sanitizer builds, compiled out in release builds
// (where the code around them already takes the safe path). A failed check names itself and aborts,
// so the sanitizer or debugger shows the stack.
#include <cstdio>
#include <cstdlib>

#ifndef NDEBUG
#define IW_ASSERT(cond, message)                                                              \
  do {                                                                                        \
    if (!(cond)) {                                                                            \
      std::fprintf(stderr, "%s:%d: invariant broken: %s (%s)\n", __FILE__, __LINE__, message, \
                   #cond);                                                                    \
      std::abort();                                                                           \
    }                                                                                         \
  } while (0)
#else
#define IW_ASSERT(cond, message) \
  do {                           \
  } while (0)
#endif
