// The AVX2 run loop, built for AVX2 by function attributes as the scan's
// loops are; runFeedFor calls it after a CPU check.
#include "find/run_scan.h"

#if defined(__x86_64__) || defined(__i386__)

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,bmi,bmi2,popcnt,lzcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2,popcnt,lzcnt")
#endif

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace quarrow::detail {
namespace {

// Bit i of the result is set when bits i .. i + length - 1 of `mask` all are.
std::uint64_t runStarts(std::uint64_t mask, std::size_t length)
{
    std::size_t have = 1;
    while (mask != 0 && have * 2 <= length) {
        mask &= mask >> have;
        have *= 2;
    }
    if (mask != 0 && have < length)
        mask &= mask >> (length - have);
    return mask;
}

// Which text of the batch holds byte `position` of the joined buffer,
// looked for from a text at or before it.
std::size_t textAt(const std::vector<std::size_t>& starts, std::size_t from, std::size_t position)
{
    while (from + 1 < starts.size() && starts[from + 1] <= position)
        ++from;
    return from;
}

}  // namespace

void runFeedAvx2(const RunTables& tables, const TextBatch& texts, std::size_t count, std::vector<std::uint16_t>& found)
{
    found.assign(count, 0);
    const std::size_t classCount = tables.classes.size();
    if (count == 0 || classCount == 0)
        return;
    const std::string_view joined = texts.joined().substr(0, texts.starts()[count]);
    __m256i low[16];
    for (std::size_t k = 0; k < classCount; ++k) {
        alignas(32) std::uint8_t both[32];
        std::memcpy(both, tables.low[k].data(), 16);
        std::memcpy(both + 16, tables.low[k].data(), 16);
        low[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(both));
    }
    alignas(32) std::uint8_t bits[32] = {};
    for (int h = 0; h < 8; ++h)
        bits[h] = bits[h + 16] = static_cast<std::uint8_t>(1u << h);
    const __m256i bitOfHigh = _mm256_load_si256(reinterpret_cast<const __m256i*>(bits));
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    const __m256i zero = _mm256_setzero_si256();

    std::array<std::size_t, 16> carry{};  // members ending the previous block
    const std::vector<std::size_t>& textStarts = texts.starts();
    std::size_t blockText = 0;  // the text holding the block's first byte
    const auto* data = reinterpret_cast<const std::uint8_t*>(joined.data());
    alignas(32) std::uint8_t tail[64];
    for (std::size_t p = 0; p < joined.size(); p += 64) {
        const std::size_t n = std::min<std::size_t>(64, joined.size() - p);
        const std::uint8_t* block = data + p;
        blockText = textAt(textStarts, blockText, p);
        if (n < 64) {
            // Past the end: zero bytes, in no class.
            std::memset(tail, 0, sizeof tail);
            std::memcpy(tail, block, n);
            block = tail;
        }
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
        const __m256i lo0 = _mm256_and_si256(v0, nibble), lo1 = _mm256_and_si256(v1, nibble);
        // Bytes of 128 and up: the high nibble's bit is 0 (the table holds 8 bits).
        const __m256i hi0 = _mm256_shuffle_epi8(bitOfHigh, _mm256_and_si256(_mm256_srli_epi16(v0, 4), nibble));
        const __m256i hi1 = _mm256_shuffle_epi8(bitOfHigh, _mm256_and_si256(_mm256_srli_epi16(v1, 4), nibble));
        for (std::size_t k = 0; k < classCount; ++k) {
            const __m256i in0 = _mm256_and_si256(_mm256_shuffle_epi8(low[k], lo0), hi0);
            const __m256i in1 = _mm256_and_si256(_mm256_shuffle_epi8(low[k], lo1), hi1);
            const auto out0 = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(in0, zero)));
            const auto out1 = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(in1, zero)));
            const std::uint64_t mask = ~(std::uint64_t{out0} | std::uint64_t{out1} << 32);
            if (mask == 0) {
                carry[k] = 0;
                continue;
            }
            const std::size_t length = tables.classes[k].length;
            const auto bit = static_cast<std::uint16_t>(1u << k);
            // A run from the last block reaching its length here.
            const auto leading = static_cast<std::size_t>(std::countr_one(mask));
            if (carry[k] > 0 && leading > 0 && carry[k] + leading >= length)
                found[blockText] = static_cast<std::uint16_t>(found[blockText] | bit);
            // Runs within the block, each text's first; too few members
            // hold none.
            std::size_t text = blockText;
            const bool enough = static_cast<std::size_t>(std::popcount(mask)) >= length;
            for (std::uint64_t starts = enough ? runStarts(mask, length) : 0; starts != 0;) {
                const auto at = static_cast<std::size_t>(std::countr_zero(starts));
                text = textAt(textStarts, text, p + at);
                found[text] = static_cast<std::uint16_t>(found[text] | bit);
                // Past this text's end.
                const std::size_t next = textStarts[text + 1] - p;
                starts = next >= 64 ? 0 : starts & (~std::uint64_t{0} << next);
            }
            carry[k] = mask == ~std::uint64_t{0} ? carry[k] + 64 : static_cast<std::size_t>(std::countl_one(mask));
        }
    }
}

}  // namespace quarrow::detail

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
