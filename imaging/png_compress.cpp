// imaging/png_compress.cpp
#include "imaging/png_compress.h"

#include <libdeflate.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr int kFilterCount = 5;  // none, sub, up, average, Paeth

// Measured on 256 x 256 icons and logos: no filter at all is smallest for
// most, the rows' trial deflates (each row after 4 and after 16 rows above it,
// at level 1) for about a quarter, and a level 9 pass ranks the strategies
// well enough that level 12 on the best two is within 0.3 % (median) of
// level 12 on all of them, at a quarter of the time.
constexpr int kTrialLevel = 1;
constexpr int kTrialWindows[] = {4, 16};
constexpr int kProbeLevel = 9;
constexpr size_t kFinalists = 2;
// Past these many bytes of scanlines (a 512 x 512 RGBA image) the trials take
// too long for what they gain; past the second (2048 x 1024) holding the rows
// filtered every way takes too much memory, and only libpng's heuristic is
// tried; past the third (4096 x 4096) level 12 takes seconds, and level 9 does.
constexpr size_t kTrialBytes = 1u << 20;
constexpr size_t kEveryWayBytes = 8u << 20;
constexpr size_t kStrongBytes = 64u << 20;

// A libdeflate compressor, freed on every path out.
struct ScopedCompressor {
    libdeflate_compressor* compressor;
    explicit ScopedCompressor(int level) : compressor(libdeflate_alloc_compressor(level))
    {
        if (!compressor) throw std::bad_alloc();
    }
    ~ScopedCompressor() { libdeflate_free_compressor(compressor); }
    ScopedCompressor(const ScopedCompressor&) = delete;
    ScopedCompressor& operator=(const ScopedCompressor&) = delete;
};

// The zlib stream of `size` bytes, into *out (sized to fit); its length.
size_t Deflate(const ScopedCompressor& c, const unsigned char* bytes, size_t size, std::vector<unsigned char>* out)
{
    out->resize(libdeflate_zlib_compress_bound(c.compressor, size));
    const size_t length = libdeflate_zlib_compress(c.compressor, bytes, size, out->data(), out->size());
    out->resize(length);  // never 0: the bound always fits
    return length;
}

int Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// The row filtered by `filter` into out (`bytes` long); `prior` is the row
// above, all zeros for the first.
void FilterRow(int filter, const unsigned char* row, const unsigned char* prior, size_t bytes, int bpp,
               unsigned char* out)
{
    for (size_t i = 0; i < bytes; ++i) {
        const int a = i >= static_cast<size_t>(bpp) ? row[i - bpp] : 0;
        const int b = prior[i];
        const int c = i >= static_cast<size_t>(bpp) ? prior[i - bpp] : 0;
        int predicted = 0;
        switch (filter) {
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: predicted = Paeth(a, b, c); break;
        }
        out[i] = static_cast<unsigned char>(row[i] - predicted);
    }
}

// Every row filtered every way: filtered[(filter * height + y) * rowBytes].
struct FILTEREDROWS {
    std::vector<unsigned char> bytes;
    size_t rowBytes;
    int height;
    const unsigned char* Row(int filter, int y) const
    {
        return bytes.data() + (static_cast<size_t>(filter) * height + y) * rowBytes;
    }
};

FILTEREDROWS FilterEveryWay(const PNGPIXELS& pixels)
{
    FILTEREDROWS rows;
    rows.rowBytes = static_cast<size_t>(pixels.width) * pixels.channels;
    rows.height = pixels.height;
    rows.bytes.resize(rows.rowBytes * pixels.height * kFilterCount);
    const std::vector<unsigned char> zeros(rows.rowBytes, 0);
    for (int y = 0; y < pixels.height; ++y) {
        const unsigned char* row = pixels.samples + rows.rowBytes * y;
        const unsigned char* prior = y ? row - rows.rowBytes : zeros.data();
        for (int f = 0; f < kFilterCount; ++f)
            FilterRow(f, row, prior, rows.rowBytes, pixels.channels, const_cast<unsigned char*>(rows.Row(f, y)));
    }
    return rows;
}

// The scanlines as a PNG holds them: each row's filter byte, then the row.
void Assemble(const FILTEREDROWS& rows, const std::vector<unsigned char>& choice, std::vector<unsigned char>* out)
{
    out->resize((rows.rowBytes + 1) * rows.height);
    unsigned char* at = out->data();
    for (int y = 0; y < rows.height; ++y) {
        *at++ = choice[y];
        memcpy(at, rows.Row(choice[y], y), rows.rowBytes);
        at += rows.rowBytes;
    }
}

// libpng's heuristic: the filter whose bytes, read as signed, sum smallest.
std::vector<unsigned char> MinimumSum(const FILTEREDROWS& rows)
{
    std::vector<unsigned char> choice(rows.height);
    for (int y = 0; y < rows.height; ++y) {
        uint64_t best = UINT64_MAX;
        for (int f = 0; f < kFilterCount; ++f) {
            const unsigned char* p = rows.Row(f, y);
            uint64_t sum = 0;
            for (size_t i = 0; i < rows.rowBytes; ++i) sum += p[i] < 128 ? p[i] : 256 - p[i];
            if (sum < best) best = sum, choice[y] = static_cast<unsigned char>(f);
        }
    }
    return choice;
}

// The filter whose bytes have the least Shannon entropy.
std::vector<unsigned char> LeastEntropy(const FILTEREDROWS& rows)
{
    std::vector<unsigned char> choice(rows.height);
    for (int y = 0; y < rows.height; ++y) {
        double best = HUGE_VAL;
        for (int f = 0; f < kFilterCount; ++f) {
            uint32_t counts[256] = {};
            const unsigned char* p = rows.Row(f, y);
            for (size_t i = 0; i < rows.rowBytes; ++i) ++counts[p[i]];
            double bits = 0;
            for (uint32_t n : counts)
                if (n) bits -= n * std::log2(static_cast<double>(n) / rows.rowBytes);
            if (bits < best) best = bits, choice[y] = static_cast<unsigned char>(f);
        }
    }
    return choice;
}

// Each row's filter chosen by deflating it after the rows above it already
// chosen (a few, as a window), and keeping the filter that adds least.
std::vector<unsigned char> TrialDeflate(const FILTEREDROWS& rows, const ScopedCompressor& fast, int window)
{
    std::vector<unsigned char> choice(rows.height);
    std::vector<unsigned char> trial, out;
    for (int y = 0; y < rows.height; ++y) {
        const int first = std::max(0, y - window);
        trial.clear();
        for (int above = first; above < y; ++above) {
            trial.push_back(choice[above]);
            trial.insert(trial.end(), rows.Row(choice[above], above), rows.Row(choice[above], above) + rows.rowBytes);
        }
        const size_t before = trial.size();
        size_t best = SIZE_MAX;
        for (int f = 0; f < kFilterCount; ++f) {
            trial.resize(before);
            trial.push_back(static_cast<unsigned char>(f));
            trial.insert(trial.end(), rows.Row(f, y), rows.Row(f, y) + rows.rowBytes);
            const size_t size = Deflate(fast, trial.data(), trial.size(), &out);
            if (size < best) best = size, choice[y] = static_cast<unsigned char>(f);
        }
    }
    return choice;
}

// The scanlines with libpng's heuristic, filtered a row at a time: for images
// too large to hold filtered every way.
void MinimumSumScanlines(const PNGPIXELS& pixels, std::vector<unsigned char>* out)
{
    const size_t rowBytes = static_cast<size_t>(pixels.width) * pixels.channels;
    out->resize((rowBytes + 1) * pixels.height);
    const std::vector<unsigned char> zeros(rowBytes, 0);
    std::vector<unsigned char> filtered(rowBytes * kFilterCount);
    for (int y = 0; y < pixels.height; ++y) {
        const unsigned char* row = pixels.samples + rowBytes * y;
        const unsigned char* prior = y ? row - rowBytes : zeros.data();
        uint64_t best = UINT64_MAX;
        int chosen = 0;
        for (int f = 0; f < kFilterCount; ++f) {
            unsigned char* p = filtered.data() + rowBytes * f;
            FilterRow(f, row, prior, rowBytes, pixels.channels, p);
            uint64_t sum = 0;
            for (size_t i = 0; i < rowBytes; ++i) sum += p[i] < 128 ? p[i] : 256 - p[i];
            if (sum < best) best = sum, chosen = f;
        }
        unsigned char* at = out->data() + (rowBytes + 1) * y;
        *at = static_cast<unsigned char>(chosen);
        memcpy(at + 1, filtered.data() + rowBytes * chosen, rowBytes);
    }
}

}  // namespace

void CompressPngScanlines(const PNGPIXELS& pixels, std::vector<unsigned char>* zlib)
{
    const size_t bytes = (static_cast<size_t>(pixels.width) * pixels.channels + 1) * pixels.height;
    if (bytes > kEveryWayBytes) {
        std::vector<unsigned char> scanlines;
        MinimumSumScanlines(pixels, &scanlines);
        Deflate(ScopedCompressor(bytes <= kStrongBytes ? 12 : kProbeLevel), scanlines.data(), scanlines.size(), zlib);
        return;
    }

    const FILTEREDROWS rows = FilterEveryWay(pixels);

    std::vector<std::vector<unsigned char>> choices;
    for (int f = 0; f < kFilterCount; ++f) choices.emplace_back(rows.height, static_cast<unsigned char>(f));
    choices.push_back(MinimumSum(rows));
    choices.push_back(LeastEntropy(rows));
    if (bytes <= kTrialBytes) {
        const ScopedCompressor trial(kTrialLevel);
        for (int window : kTrialWindows) choices.push_back(TrialDeflate(rows, trial, window));
    }

    // Every strategy deflated quickly; the best few again at the strongest level.
    std::vector<unsigned char> scanlines, out;
    std::vector<std::pair<size_t, size_t>> probed;  // size, strategy
    {
        const ScopedCompressor probe(kProbeLevel);
        for (size_t i = 0; i < choices.size(); ++i) {
            Assemble(rows, choices[i], &scanlines);
            probed.emplace_back(Deflate(probe, scanlines.data(), scanlines.size(), &out), i);
        }
    }
    std::sort(probed.begin(), probed.end());
    const ScopedCompressor strong(12);
    zlib->clear();
    for (size_t k = 0; k < kFinalists; ++k) {
        Assemble(rows, choices[probed[k].second], &scanlines);
        Deflate(strong, scanlines.data(), scanlines.size(), &out);
        if (zlib->empty() || out.size() < zlib->size()) zlib->swap(out);
    }
}
