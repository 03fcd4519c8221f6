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

StringsCutRule::StringsCutRule(const StringsOptions& options)
{
    // Every field of the options either chooses the encodings read below or
    // the character set probed below. A new field may change what a unit is
    // (wider units, characters of several bytes): then this rule must learn
    // it before pages of such scans can be cut, hence the count here.
    [[maybe_unused]] const auto& [minLength, single, utf16le, utf16be, printable, symbols] = options;

    StringsOptions none = options;
    none.single = none.utf16le = none.utf16be = false;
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
    if (options.single)
        learn(1, 0, [](StringsOptions& o) { o.single = true; });
    if (options.utf16le)
        learn(2, 0, [](StringsOptions& o) { o.utf16le = true; });
    if (options.utf16be)
        learn(2, 1, [](StringsOptions& o) { o.utf16be = true; });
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
