#pragma once

#include <chrono>

// Seconds gone since start on the steady clock: the timings the runs keep
// for the benchmarks.
inline double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
