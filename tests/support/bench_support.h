// tests/support/bench_support.h - what the benchmarks share: a clock, the best
// of several runs, and the Windows name of a file a native process writes.
#pragma once

#include <functional>
#include <string>

// Seconds from an arbitrary start, by the performance counter.
double Seconds();

// The shortest of `runs` runs of `work`, in milliseconds.
double BestMilliseconds(int runs, const std::function<void()>& work);

// A Unix path as this process names it: Wine's drive Z: is the Linux root.
std::wstring WindowsPath(const std::string& unixPath);
