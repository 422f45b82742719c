#pragma once
// A promise a fuzz target checks: broken, it aborts with what was promised,
// so libFuzzer reports a wrong result as well as a crash.

#include <cstdio>
#include <cstdlib>

namespace ombrel::fuzz {

inline void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

} // namespace ombrel::fuzz
