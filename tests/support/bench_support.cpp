// tests/support/bench_support.cpp
#include "support/bench_support.h"

#include <windows.h>

#include "support/test_support.h"

// Turns the performance counter into seconds, times work as the difference of two such readings
// and keeps the smallest, and apart from that gives a Unix path its drive Z: name.
double Seconds()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / frequency.QuadPart;
}

double BestMilliseconds(int runs, const std::function<void()>& work)
{
    // Longer than a real run takes, so the first run replaces it; with no runs it is returned
    // unchanged.
    double best = 1e30;
    for (int run = 0; run < runs; ++run) {
        const double start = Seconds();
        work();
        const double elapsed = (Seconds() - start) * 1000;
        if (elapsed < best) best = elapsed;
    }
    return best;
}

std::wstring WindowsPath(const std::string& unixPath)
{
    std::wstring path = L"Z:" + FromUtf8(unixPath);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}
