#pragma once
// The kill tests' number of rounds: `fallback`, or the whole number in ERACROWD_KILL_ROUNDS for a longer
// (or shorter) run, as in `ERACROWD_KILL_ROUNDS=2000 build/default/tests_save --gtest_filter='*Kill*'`.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace testsupport {

inline int KillRounds(int fallback) {
    const char* text = std::getenv("ERACROWD_KILL_ROUNDS");
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (*end != '\0' || n < 1 || n > 1000000) {
        ADD_FAILURE() << "ERACROWD_KILL_ROUNDS=\"" << text << "\" is not a number of rounds from 1 to 1000000";
        return fallback;
    }
    return static_cast<int>(n);
}

}  // namespace testsupport
