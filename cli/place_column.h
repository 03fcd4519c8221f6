#pragma once
// Where a row or string lies in a mapped disk image, in text output: after
// the offset, `VOLUME@START STATE FS_OFFSET FS_PATH` and a tab, each field
// `-` when not known, numbers in the offset's radix. The path's control
// characters and backslashes are written as \xHH, so one line stays one line.

#include "base/file_place.h"
#include "cli/offset_column.h"
#include "io/buffered_writer.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quarrow::cli {

void appendPlaceColumn(std::string& out, const FilePlace& place, OffsetRadix radix);

// A path as the column writes it: control characters and backslashes as \xHH.
void appendPlacePath(std::string& out, std::string_view path);

// A place's column or fields as written for one string after another: the
// text before the file offset and after it stay while the place stays in one
// file, and the offset mostly grows by a little from one string to the next,
// so its digits are advanced where they stand rather than written afresh.
class RunningPlaceText {
public:
    // The text for a new place: `head`, the file offset, `tail`.
    void start(std::string_view head, std::uint64_t fileOffset, std::string_view tail, OffsetRadix radix);
    // The whole text with `fileOffset` in it.
    std::string_view with(std::uint64_t fileOffset)
    {
        if (fileOffset != number_) {
            // A smaller offset wraps round to a step too large.
            const std::uint64_t step = fileOffset - number_;
            if (step < lowRoom_)
                advance(step);
            else
                relay(fileOffset);
        }
        return text_;
    }

private:
    // Inline, as it runs for nearly every string of a mapped image.
    void advance(std::uint64_t step)
    {
        switch (radix_) {
        case OffsetRadix::Decimal:
            advanceIn<10>(step);
            break;
        case OffsetRadix::Hex:
            advanceIn<16>(step);
            break;
        case OffsetRadix::Octal:
            advanceIn<8>(step);
            break;
        }
    }
    template <unsigned Base>
    void advanceIn(std::uint64_t step);
    void relay(std::uint64_t fileOffset);

    OffsetRadix radix_ = OffsetRadix::Decimal;
    std::string text_;
    std::size_t headSize_ = 0;
    std::size_t tailSize_ = 0;
    std::size_t numberSize_ = 0;
    std::uint64_t number_ = 0;
    std::uint64_t low_ = 0;      // the number's last four digits' value
    std::uint64_t lowRoom_ = 0;  // how far it may grow before more digits change
};

// The same column for one row or string after another: the parts that stay
// while the place stays in one file (volume, state, path) are laid out once,
// and only the file offset is written for each.
class PlaceColumn {
public:
    explicit PlaceColumn(OffsetRadix radix) : radix_(radix) {}
    void append(std::string& out, const FilePlace& place);
    void write(BufferedWriter& out, const FilePlace& place) { out.write(text(place)); }
    // The column for `place`, valid until the next call.
    std::string_view text(const FilePlace& place)
    {
        if (!known_ || !samePlaceButOffset(place, last_))
            settle(place);
        return place.path.empty() ? std::string_view(head_) : line_.with(place.fileOffset);
    }

    // The same for a place from a PlaceCursor, its stretch() given: the
    // place is compared with the last one only when the stretch changed.
    std::string_view text(const FilePlace& place, std::uint64_t stretch)
    {
        if (stretch != stretch_ || !known_) {
            if (!known_ || !samePlaceButOffset(place, last_))
                settle(place);
            stretch_ = stretch;
        }
        return place.path.empty() ? std::string_view(head_) : line_.with(place.fileOffset);
    }

    static bool samePlaceButOffset(const FilePlace& a, const FilePlace& b)
    {
        return a.path.data() == b.path.data() && a.path.size() == b.path.size() && a.state == b.state &&
               a.volumeStart == b.volumeStart && a.volume == b.volume;
    }

private:
    void settle(const FilePlace& place);

    OffsetRadix radix_;
    bool known_ = false;
    FilePlace last_;
    std::uint64_t stretch_ = 0;  // of last_, when the place came from a cursor
    std::string head_;  // up to the file offset
    std::string tail_;  // from the space before the path
    RunningPlaceText line_;  // head_, the file offset, tail_
};

// The place fields of CSV and JSON records (appendCsvPlace, appendJsonPlace)
// for one record after another, laid out once while the place stays in one
// file: only the file offset is written for each.
class RecordPlaceFields {
public:
    enum class Format { Csv, Json };
    explicit RecordPlaceFields(Format format) : format_(format) {}
    void append(std::string& out, const FilePlace& place) { out += text(place); }
    // The fields for `place`, valid until the next call.
    std::string_view text(const FilePlace& place)
    {
        if (!known_ || !PlaceColumn::samePlaceButOffset(place, last_))
            settle(place);
        return place.path.empty() ? std::string_view(head_) : fields_.with(place.fileOffset);
    }
    // The same for a place from a PlaceCursor (see PlaceColumn::text).
    std::string_view text(const FilePlace& place, std::uint64_t stretch)
    {
        if (stretch != stretch_ || !known_) {
            if (!known_ || !PlaceColumn::samePlaceButOffset(place, last_))
                settle(place);
            stretch_ = stretch;
        }
        return place.path.empty() ? std::string_view(head_) : fields_.with(place.fileOffset);
    }

private:
    void settle(const FilePlace& place);

    Format format_;
    bool known_ = false;
    FilePlace last_;
    std::uint64_t stretch_ = 0;  // of last_, when the place came from a cursor
    std::string head_;  // all the fields of a place without a path
    RunningPlaceText fields_;  // with a path: the fields around the file offset
};

namespace detail {

// Every number below Base * Base as two digits, for writing four at a time.
template <unsigned Base>
constexpr std::array<char, Base * Base * 2> digitPairs()
{
    std::array<char, Base * Base * 2> pairs{};
    constexpr char kDigits[] = "0123456789abcdef";
    for (unsigned n = 0; n < Base * Base; ++n) {
        pairs[2 * n] = kDigits[n / Base];
        pairs[2 * n + 1] = kDigits[n % Base];
    }
    return pairs;
}

template <unsigned Base>
inline constexpr auto kDigitPairs = digitPairs<Base>();

}  // namespace detail

// Strings a file holds lie a few dozen bytes apart, so from one to the next
// mostly only the last four digits change: they are rewritten from a table
// of pairs, and the number is made afresh only when more of it changes.
template <unsigned Base>
void RunningPlaceText::advanceIn(std::uint64_t step)
{
    static constexpr unsigned kPair = Base * Base;
    low_ += step;
    lowRoom_ -= step;
    number_ += step;
    const auto low = static_cast<unsigned>(low_);
    char* const digits = text_.data() + headSize_ + numberSize_ - 4;
    std::memcpy(digits, &detail::kDigitPairs<Base>[2 * (low / kPair)], 2);
    std::memcpy(digits + 2, &detail::kDigitPairs<Base>[2 * (low % kPair)], 2);
}

}  // namespace quarrow::cli
