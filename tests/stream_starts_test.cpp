// The stream-start finders of every path against the reference one: every
// pair of byte values at every position within the vector width, and random
// bytes with the opening pairs planted at lengths around the widths. All of
// them read the stream formats' table, so these cover every format in it.
#include "decode/stream_format.h"
#include "decode/stream_starts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace quarrow {
namespace {

std::vector<std::size_t> everyStart(StreamStartFinder find, const std::vector<std::uint8_t>& bytes, std::size_t to)
{
    std::vector<std::size_t> found;
    for (std::size_t p = 0; (p = find(bytes.data(), p, to, bytes.size())) < to; ++p)
        found.push_back(p);
    return found;
}

TEST(StreamStartsTest, EveryFinderAgreesWithTheReferenceOnEveryPair)
{
    // Pair values laid one after another at each offset within 64 bytes.
    for (std::size_t shift = 0; shift < 64; ++shift) {
        std::vector<std::uint8_t> bytes(shift);
        for (unsigned pair = 0; pair < 65536; ++pair) {
            bytes.push_back(static_cast<std::uint8_t>(pair >> 8));
            bytes.push_back(static_cast<std::uint8_t>(pair));
            bytes.push_back(0);
        }
        const auto expected = everyStart(findStreamStartReference, bytes, bytes.size());
        for (const PathLoop<StreamStartFinder>& finder : supportedStreamStartFinders()) {
            SCOPED_TRACE(scanPathName(finder.path));
            ASSERT_EQ(everyStart(finder.loop, bytes, bytes.size()), expected) << "shift " << shift;
        }
    }
    // The opening pairs of zip, gzip, zlib, xz, zstd and bzip2.
    const std::vector<std::uint8_t> pairs = {'P', 'K', 0x1f, 0x8b, 0x78, 0x9c, 0xfd, 0x37, 0x28, 0xb5, 'B', 'Z'};
    EXPECT_EQ(everyStart(findStreamStartReference, pairs, pairs.size()),
              (std::vector<std::size_t>{0, 2, 4, 6, 8, 10}));
}

TEST(StreamStartsTest, EveryFinderAgreesOnRandomBytesAroundTheWidths)
{
    std::mt19937_64 rng(7);
    const std::uint8_t planted[][2] = {{'P', 'K'}, {0x1f, 0x8b}, {0x78, 0x01}, {0xfd, 0x37}, {0x28, 0xb5}, {'B', 'Z'}};
    for (std::size_t length = 0; length < 200; ++length) {
        for (int round = 0; round < 8; ++round) {
            std::vector<std::uint8_t> bytes(length);
            for (auto& b : bytes)
                b = static_cast<std::uint8_t>(rng());
            for (std::size_t i = 0; length >= 2 && i < length / 8; ++i) {
                const std::size_t at = rng() % (length - 1);
                const auto& pair = planted[rng() % std::size(planted)];
                bytes[at] = pair[0];
                bytes[at + 1] = pair[1];
            }
            // The search may stop before the readable end, and the last
            // byte never opens a pair.
            for (const std::size_t to : {length, length / 2}) {
                const auto expected = everyStart(findStreamStartReference, bytes, to);
                for (const PathLoop<StreamStartFinder>& finder : supportedStreamStartFinders()) {
                    SCOPED_TRACE(scanPathName(finder.path));
                    ASSERT_EQ(everyStart(finder.loop, bytes, to), expected) << "length " << length;
                }
            }
        }
    }
}

// The records name each stream by its format, so the names must be told
// apart; the finders' multiple test needs an odd divisor.
TEST(StreamStartsTest, TheFormatsTableIsWellFormed)
{
    std::set<std::string> names{"file"};
    for (const StreamFormat* format : streamFormats()) {
        SCOPED_TRACE(format->name);
        EXPECT_TRUE(names.insert(format->name).second);
        EXPECT_TRUE(format->opening.divisor == 0 || format->opening.divisor % 2 == 1);
        EXPECT_TRUE(format->header && format->makeDecoder);
    }
    EXPECT_EQ(names, (std::set<std::string>{"file", "zip", "gzip", "zlib", "xz", "zstd", "bzip2"}));
}

}  // namespace
}  // namespace quarrow
