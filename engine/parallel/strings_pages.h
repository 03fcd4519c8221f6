#pragma once
// The strings mode over a part of a file, and where its pages may be cut:
// between two bytes that no run of any wanted encoding spans, so each page's
// strings are exactly the strings one scan of the file finds there, in the
// same order (the strings of one page all come before the next page's, as
// their offsets do).

#include "io/byte_source.h"
#include "parallel/page_cuts.h"
#include "strings/strings_scan.h"

#include <array>
#include <vector>
#include <cstdint>
#include <optional>

namespace quarrow {

class StringsCutRule final : public CutRule {
public:
    // Learns which bytes and units are characters by asking the strings scan
    // itself, one unit at a time, so the cuts follow whatever character set
    // the options choose.
    // Only for options handles() takes.
    explicit StringsCutRule(const StringsOptions& options);

    // Whether the rule knows every run these options find: single and 8-bit
    // bytes, UTF-16 and UTF-32 in any character set, with -w and -U; not
    // --charset.
    static bool handles(const StringsOptions& options);

    unsigned reach() const override { return reach_; }
    bool cutAt(const std::uint8_t* at, std::size_t before, std::size_t after) const override;
    std::optional<std::size_t> firstCut(const std::uint8_t* bytes, std::size_t size, std::size_t from,
                                        std::size_t to) const override;

private:
    // The units of one encoding: `width` bytes at any offset, a character
    // when every byte but the one at `charByte` is 0 and that one is
    // accepted.
    struct UnitShape {
        unsigned width;
        unsigned charByte;
        std::array<bool, 256> accepted{};
        bool isCharacter(const std::uint8_t* unit) const;
    };

    std::vector<UnitShape> shapes_;
    unsigned reach_ = 1;
    // With units of one or two bytes, whether a position is a cut depends on
    // the two bytes before it and the two from it: each byte gets a class of
    // four bits (its shapes' characters, zero) and the answer for every
    // four classes is in a table, so a search costs a lookup or two a byte.
    bool windowed_ = false;
    bool utf8_ = false;  // -U: no cut after a byte of 128 and up
    std::array<std::uint8_t, 256> byteClass_{};
    std::vector<std::uint8_t> cutForWindow_;  // indexed by the four classes, oldest first
};

// Reads [begin, end) of a descriptor the caller keeps open, with pread, so
// the reads may run on a reading-ahead thread.
class FileSpanSource final : public ByteSource {
public:
    FileSpanSource(int descriptor, FileSpan span) : descriptor_(descriptor), next_(span.begin), end_(span.end) {}
    std::size_t read(char* buffer, std::size_t capacity) override;
    std::optional<std::uint64_t> size() const override { return end_ - next_; }
    bool readsOnAnyThread() const override { return true; }

private:
    int descriptor_;
    std::uint64_t next_;
    std::uint64_t end_;
};

// The strings of `span`, reported with their offsets in the file. Reading
// ahead on a second thread follows tuning.readAhead.
StringsEnd scanStringsSpan(int descriptor, FileSpan span, const StringsOptions& options, StringSink& sink,
                           const ScanOptions& tuning = {});

}  // namespace quarrow
