#pragma once
// Runs of one class of characters, for the triggers that are such runs
// (CharRun): which texts of a batch hold at least `length` characters of a
// class in a row, for up to sixteen classes at once. Three loops give the
// same answer: the plain one (the reference), one that looks at each
// window's last character first and jumps past the character that breaks
// it, and an AVX2 one that classifies 64 bytes at a time with nibble tables
// and finds the runs in the bit masks. The CPU path of the scan
// (QUARROW_SCAN_PATH) chooses: reference, portable, or AVX2 where it runs.

#include "base/scan_options.h"
#include "find/text_batch.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quarrow {

struct RunClass {
    std::array<bool, 256> member{};  // bytes of 128 and up never are
    std::size_t length = 1;          // 1 to 64
};

namespace detail {

struct RunTables {
    std::vector<RunClass> classes;
    // AVX2: byte b is in class k when (low[k][b & 15] >> (b >> 4)) & 1.
    std::vector<std::array<std::uint8_t, 16>> low;
};

// found[i] gets bit k when text i (of the first `count`) holds a run of
// class k at least its length.
using RunFeed = void (*)(const RunTables& tables, const TextBatch& texts, std::size_t count,
                         std::vector<std::uint16_t>& found);

void runFeedReference(const RunTables&, const TextBatch&, std::size_t, std::vector<std::uint16_t>&);
void runFeedPortable(const RunTables&, const TextBatch&, std::size_t, std::vector<std::uint16_t>&);
void runFeedAvx2(const RunTables&, const TextBatch&, std::size_t, std::vector<std::uint16_t>&);

RunFeed runFeedFor(ScanPath path);

}  // namespace detail

class RunScan {
public:
    // Throws std::invalid_argument for more than sixteen classes, a length
    // outside 1 to 64, or a byte of 128 and up in a class.
    explicit RunScan(std::vector<RunClass> classes, ScanPath path = defaultScanPath());

    std::size_t size() const { return tables_.classes.size(); }
    void scan(const TextBatch& texts, std::size_t count, std::vector<std::uint16_t>& found) const
    {
        feed_(tables_, texts, count, found);
    }

private:
    detail::RunTables tables_;
    detail::RunFeed feed_;
};

}  // namespace quarrow
