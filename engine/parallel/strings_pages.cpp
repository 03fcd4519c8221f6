#include "parallel/strings_pages.h"

#include "base/messages.h"

#include <cerrno>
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
    : single_(options.single), le_(options.utf16le), be_(options.utf16be)
{
    // Every field of the options either chooses the encodings read above or
    // the character set probed below. A new field may change what a unit is
    // (wider units, characters of several bytes): then this rule must learn
    // it before pages of such scans can be cut, hence the count here.
    [[maybe_unused]] const auto& [minLength, single, utf16le, utf16be, printable, symbols] = options;

    StringsOptions only = options;
    only.single = only.utf16le = only.utf16be = false;
    StringsOptions singleOnly = only, leOnly = only, beOnly = only;
    singleOnly.single = true;
    leOnly.utf16le = true;
    beOnly.utf16be = true;
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        if (single_)
            singleChar_[b] = isCharacter(std::string_view(&c, 1), singleOnly);
        if (le_)
            leChar_[b] = isCharacter(std::string{c, '\0'}, leOnly);
        if (be_)
            beChar_[b] = isCharacter(std::string{'\0', c}, beOnly);
    }
}

bool StringsCutRule::cutAt(const std::uint8_t* at, std::size_t before, std::size_t after) const
{
    // Single bytes: the bytes on either side are not both characters.
    if (single_ && before >= 1 && after >= 1 && singleChar_[at[-1]] && singleChar_[at[0]])
        return false;
    if (!le_ && !be_)
        return true;
    const auto le = [&](const std::uint8_t* u) { return u[1] == 0 && leChar_[u[0]]; };
    const auto be = [&](const std::uint8_t* u) { return u[0] == 0 && beChar_[u[1]]; };
    const auto unitIs = [&](const std::uint8_t* u) { return (le_ && le(u)) || (be_ && be(u)); };
    // The unit across the position would be cut in two.
    if (before >= 1 && after >= 1 && unitIs(at - 1))
        return false;
    // Units that end and start here: a run of either byte order through
    // both would be cut in two.
    if (before >= 2 && after >= 2) {
        if (le_ && le(at - 2) && le(at))
            return false;
        if (be_ && be(at - 2) && be(at))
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
