#pragma once

// How long a test waits for what is bound to happen: a run's end, a window,
// a child's answer. The wait ends as soon as it happens, so a long ceiling
// costs a passing test nothing; a fixed ceiling of a few seconds, on the
// other hand, is what a sanitizer build on a machine busy with other work
// passes while nothing is wrong. The ceiling comes from the build
// (tests/CMakeLists.txt): longer in a sanitizer build, and always shorter
// than the time ctest gives one test, so that a wait that never ends fails
// at its own check, with its own message, instead of the test being killed.

#include <chrono>

#ifndef TAVELIN_TEST_EVENT_WAIT_MS
#error "tests/CMakeLists.txt gives every test program the ceiling of its waits"
#endif

namespace testSupport {

inline constexpr int kEventWaitMs = TAVELIN_TEST_EVENT_WAIT_MS;
inline constexpr std::chrono::milliseconds kEventWait{kEventWaitMs};

// What a step the program takes at once (a Cancel, a Quit) may take on the
// clock of a busy machine: a fraction of a second when nothing else runs,
// and still far below the time limit of one file, which such a step held
// up by a file's perl would wait for.
inline constexpr int kAtOnceMs = kEventWaitMs / 15;

} // namespace testSupport
