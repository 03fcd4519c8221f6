#include "parallel/strings_pages.h"

#include "base/messages.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <unistd.h>

namespace quarrow {
namespace {

class CountingSink final : public StringSink {
public:
    void found(const FoundString&) override { ++count; }
    int count = 0;
};

bool isCharacter(std::string_view unit, StringsOptions options)
{
    options.minLength = 1;
    CountingSink sink;
    scanStrings(unit, options, sink);
    return sink.count > 0;
}

// Shifts the offsets of a scan of part of a file to offsets in the file.
class ShiftedSink final : public StringSink {
public:
    ShiftedSink(StringSink& inner, std::uint64_t base) : inner_(inner), base_(base) {}
    void found(const FoundString& string) override
    {
        FoundString shifted = string;
        shifted.offset += base_;
        inner_.found(shifted);
    }
    bool keepGoing(const ScanProgress& progress) override { return inner_.keepGoing(progress); }

private:
    StringSink& inner_;
    std::uint64_t base_;
};

}  // namespace

bool StringsCutRule::handles(const StringsOptions& options)
{
    // Every field of the options either chooses the encodings read below, the
    // character set probed below, or runs this rule does not know: charsets,
    // whose characters may be of several bytes. A new field may change what a unit is
    // (wider units, characters of several bytes): then this rule must learn
    // it before pages of such scans can be cut, hence the count here.
    [[maybe_unused]] const auto& [minLength, single, utf16le, utf16be, printable, symbols, eightBit, utf32le,
                                  utf32be, allWhitespace, utf8, charsets, scripts, keepNoise, runsHolding] = options;
    return charsets.empty();
}

StringsCutRule::StringsCutRule(const StringsOptions& options)
{
    // Which runs are reported does not move where runs begin and end: the
    // probes read every run.
    StringsOptions none = options;
    none.runsHolding.clear();
    none.single = none.eightBit = none.utf16le = none.utf16be = none.utf32le = none.utf32be = false;
    const auto learn = [&](unsigned width, unsigned charByte, auto only) {
        StringsOptions probe = none;
        only(probe);
        UnitShape shape{width, charByte, {}};
        std::string unit(width, '\0');
        for (int b = 0; b < 256; ++b) {
            unit[charByte] = static_cast<char>(b);
            shape.accepted[static_cast<std::size_t>(b)] = isCharacter(unit, probe);
        }
        shapes_.push_back(shape);
        reach_ = std::max(reach_, width);
    };
    const bool singleBytes = options.single || options.eightBit;
    if (singleBytes) {
        learn(1, 0, [&](StringsOptions& o) {
            o.single = options.single;
            o.eightBit = options.eightBit;
        });
    }
    if (options.utf16le)
        learn(2, 0, [](StringsOptions& o) { o.utf16le = true; });
    if (options.utf16be)
        learn(2, 1, [](StringsOptions& o) { o.utf16be = true; });
    // -e S accepts the high bytes in the tracks UTF-16 shares; probed with
    // it, the single bytes would answer too, so they are added here: a
    // character too many only costs a cut.
    if (options.eightBit) {
        for (UnitShape& shape : shapes_) {
            for (int b = 128; b < 256 && shape.width == 2; ++b)
                shape.accepted[static_cast<std::size_t>(b)] = true;
        }
    }
    // A 32-bit unit is a character when its value is one below 256 that is
    // accepted: three zero bytes and the low one.
    if (options.utf32le)
        learn(4, 0, [](StringsOptions& o) { o.utf32le = true; });
    if (options.utf32be)
        learn(4, 3, [](StringsOptions& o) { o.utf32be = true; });
    // With -U a byte of 128 and up may belong to a UTF-8 sequence that is a
    // character, or ends a run only once the bytes after it are seen: such a
    // byte is taken as a character, and no cut follows one, so no page ends
    // in the middle of a sequence or where its fate is still open.
    if (singleBytes && options.utf8 != StringsOptions::Utf8Sequences::Off) {
        utf8_ = true;
        for (int b = 128; b < 256; ++b)
            shapes_.front().accepted[static_cast<std::size_t>(b)] = true;
    }

    // The window table: bit k of a class says byte b is accepted by shape k,
    // bit 3 that it is 0 (class 0, no bit, also stands for a byte outside the
    // span). Each window of four classes is answered once by cutAt on bytes
    // made to have those classes.
    windowed_ = reach_ <= 2 && shapes_.size() <= 3 && !utf8_;
    if (!windowed_)
        return;
    std::array<int, 16> sample;
    sample.fill(-1);
    for (int b = 0; b < 256; ++b) {
        std::uint8_t cls = b == 0 ? 8 : 0;
        for (std::size_t k = 0; k < shapes_.size(); ++k) {
            if (shapes_[k].accepted[static_cast<std::size_t>(b)])
                cls = static_cast<std::uint8_t>(cls | (1u << k));
        }
        byteClass_[static_cast<std::size_t>(b)] = cls;
        if (sample[cls] < 0)
            sample[cls] = b;
    }
    cutForWindow_.assign(1u << 16, 1);
    for (unsigned window = 0; window < (1u << 16); ++window) {
        std::uint8_t bytes[4];
        std::size_t first = 0, last = 4;  // the bytes that exist
        bool possible = true;
        for (unsigned i = 0; i < 4; ++i) {
            const unsigned cls = (window >> (4 * (3 - i))) & 15;
            if (cls == 0) {
                // A byte outside the span, or one no shape accepts that is
                // not zero: take the second when one exists, else the first.
                if (sample[0] >= 0) {
                    bytes[i] = static_cast<std::uint8_t>(sample[0]);
                } else {
                    bytes[i] = 0xff;
                    if (i < 2)
                        first = i + 1;
                    else if (last == 4)
                        last = i;
                }
            } else if (sample[cls] >= 0) {
                bytes[i] = static_cast<std::uint8_t>(sample[cls]);
            } else {
                possible = false;  // no byte has this class: never looked up
            }
        }
        if (possible)
            cutForWindow_[window] = cutAt(bytes + 2, 2 - first, last - 2) ? 1 : 0;
    }
}

std::optional<std::size_t> StringsCutRule::firstCut(const std::uint8_t* bytes, std::size_t size, std::size_t from,
                                                    std::size_t to) const
{
    if (!windowed_)
        return CutRule::firstCut(bytes, size, from, to);
    const auto classAt = [&](std::size_t i) -> unsigned {
        return i < size ? byteClass_[bytes[i]] : 0;
    };
    // The window for position q holds the classes of bytes q-2, q-1, q, q+1.
    unsigned window = (from >= 2 ? classAt(from - 2) << 12 : 0) | (from >= 1 ? classAt(from - 1) << 8 : 0) |
                      classAt(from) << 4 | classAt(from + 1);
    const std::uint8_t* cut = cutForWindow_.data();
    const std::uint8_t* cls = byteClass_.data();
    std::size_t q = from;
    // Where byte q + 2 is in the buffer, without a check for its end.
    const std::size_t inside = size >= 2 ? std::min(to, size - 2) : from;
    for (; q < inside; ++q) {
        if (cut[window])
            return q;
        window = ((window << 4) | cls[bytes[q + 2]]) & 0xffff;
    }
    for (; q < to; ++q) {
        if (cut[window])
            return q;
        window = ((window << 4) | classAt(q + 2)) & 0xffff;
    }
    return std::nullopt;
}

bool StringsCutRule::UnitShape::isCharacter(const std::uint8_t* unit) const
{
    for (unsigned i = 0; i < width; ++i) {
        if (i != charByte && unit[i] != 0)
            return false;
    }
    return accepted[unit[charByte]];
}

bool StringsCutRule::cutAt(const std::uint8_t* at, std::size_t before, std::size_t after) const
{
    // A unit holds bytes on both sides of the position, or a run of units
    // ends at it and another starts there: either would be cut in two. Units
    // that reach outside the bytes given lie outside the span scanned.
    if (utf8_ && before >= 1 && at[-1] >= 128)
        return false;
    for (const UnitShape& shape : shapes_) {
        const auto w = static_cast<std::ptrdiff_t>(shape.width);
        const auto exists = [&](std::ptrdiff_t start) {
            return start >= -static_cast<std::ptrdiff_t>(before) && start + w <= static_cast<std::ptrdiff_t>(after);
        };
        for (std::ptrdiff_t start = 1 - w; start < 0; ++start) {
            if (exists(start) && shape.isCharacter(at + start))
                return false;
        }
        if (exists(-w) && exists(0) && shape.isCharacter(at - w) && shape.isCharacter(at))
            return false;
    }
    return true;
}

std::size_t FileSpanSource::read(char* buffer, std::size_t capacity)
{
    if (next_ >= end_)
        return 0;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, end_ - next_));
    for (;;) {
        const ssize_t got = ::pread(descriptor_, buffer, want, static_cast<off_t>(next_));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw Error(messages::ioMessage(errno));
        }
        if (got == 0) {
            end_ = next_;  // the file got shorter
            return 0;
        }
        next_ += static_cast<std::uint64_t>(got);
        return static_cast<std::size_t>(got);
    }
}

StringsEnd scanStringsSpan(int descriptor, FileSpan span, const StringsOptions& options, StringSink& sink,
                           const ScanOptions& tuning)
{
    FileSpanSource source(descriptor, span);
    ShiftedSink shifted(sink, span.begin);
    return scanStrings(source, options, shifted, tuning);
}

}  // namespace quarrow
