#include "strings/charset_finder.h"

#include "strings/strings_mask_loop.h"
#include "text/code_points.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace quarrow::detail {
namespace {

// What the multi-byte decoder keeps in view: the longest sequence of any
// charset (an ISO-2022-JP escape and a character), and the characters
// startsOneByteLater compares.
constexpr std::size_t kLookahead = 6;  // characters
constexpr std::size_t kWindow = 4 * kLookahead + 8;
constexpr double kRare = -10.0;     // ln P of a character that calls for a second reading
constexpr double kBetterBy = 6.0;  // nats the second reading must win by
constexpr double kByteNats = 5.545177444479562;  // ln 256

bool printableAscii(std::uint8_t b)
{
    return (b >= 0x20 && b < 0x7f) || b == '\t';
}

}  // namespace

// Bit i: p[i] may be a byte of a UTF-8 text character: printable ASCII, tab,
// or a byte of a lead and continuation bytes that make a whole sequence (the
// three bytes after the block are read too).
std::uint64_t utf8TextBytesPortable(const std::uint8_t* p)
{
    std::uint64_t ascii = 0, continuation = 0, lead2 = 0, lead3 = 0, lead4 = 0;
    for (int i = 0; i < 64; ++i) {
        const std::uint8_t b = p[i];
        const std::uint64_t bit = std::uint64_t{1} << i;
        ascii |= (b >= 0x20 && b < 0x7f) || b == '\t' ? bit : 0;
        continuation |= (b & 0xc0) == 0x80 ? bit : 0;
        lead2 |= (b & 0xe0) == 0xc0 ? bit : 0;
        lead3 |= (b & 0xf0) == 0xe0 ? bit : 0;
        lead4 |= (b & 0xf8) == 0xf0 ? bit : 0;
    }
    return utf8TextBytes(ascii, continuation, lead2, lead3, lead4, p);
}

#if defined(__x86_64__) || defined(__i386__)
std::uint64_t utf8TextBytesAvx2(const std::uint8_t* p);
#endif

CharsetFinder::CharsetFinder(const Charset& charset, TextRunSettings settings, RunReceiver& receiver, ScanPath path)
    : charset_(charset),
      settings_(std::move(settings)),
      points_(CodePoints::get()),
      bound_(WritingBound::of(settings_.bytes)),
      fast_(path != ScanPath::Reference)
{
    settings_.boundedRule = fast_;
    textBytes_ = utf8TextBytesPortable;
#if defined(__x86_64__) || defined(__i386__)
    if ((path == ScanPath::Avx2 || path == ScanPath::Avx512) && scanPathSupported(ScanPath::Avx2))
        textBytes_ = utf8TextBytesAvx2;
#endif
    for (int i = 0; i < static_cast<int>(codeUnitBytes(charset.kind)); ++i)
        lanes_.push_back({std::make_unique<TextRun>(settings_, receiver), static_cast<std::uint64_t>(i)});
    if (charset.kind == CharsetKind::SingleByte)
        table_ = singleByteTable(charset);
    if (charset.kind == CharsetKind::Utf16Le || charset.kind == CharsetKind::Utf16Be) {
        basicText_.assign(0x10000 / 64, 0);
        for (char32_t c = 0; c < 0x10000; ++c)
            basicText_[c >> 6] |= std::uint64_t{points_.isText(c)} << (c & 63);
    }
    if (charset.kind == CharsetKind::MultiByte) {
        decoder_ = std::make_unique<MultiByteDecoder>(charset);
        if (settings_.noiseRule && std::string_view(charset.name) != "iso-2022-jp")
            lookahead_ = std::make_unique<MultiByteDecoder>(charset);
    }
}

void CharsetFinder::character(Lane& lane, char32_t c, std::uint64_t offset)
{
    if (points_.isText(c))
        lane.run->add(c, offset);
    else
        lane.run->close();
}

void CharsetFinder::feed(const std::uint8_t* bytes, std::size_t n, std::uint64_t position)
{
    if (carry_.empty()) {
        decode(bytes, n, position, false);
        return;
    }
    // Bytes a character may straddle: decoded from one piece of memory.
    joined_.assign(carry_);
    joined_.append(reinterpret_cast<const char*>(bytes), n);
    carry_.clear();
    decode(reinterpret_cast<const std::uint8_t*>(joined_.data()), joined_.size(), carryStart_, false);
}

void CharsetFinder::finish()
{
    if (!carry_.empty()) {
        const std::string rest = std::move(carry_);
        carry_.clear();
        decode(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size(), carryStart_, true);
    }
    for (Lane& lane : lanes_)
        lane.run->close();
}

void CharsetFinder::cut(std::uint64_t position)
{
    finish();
    if (decoder_)
        decoder_->reset();
    // Each lane keeps its alignment and starts again at the first of its
    // units past the cut: a character with bytes on both sides is none.
    const auto count = static_cast<std::uint64_t>(lanes_.size());
    for (Lane& lane : lanes_) {
        if (lane.next < position)
            lane.next += (position - lane.next + count - 1) / count * count;
    }
}

std::optional<std::uint64_t> CharsetFinder::firstOpen() const
{
    // A run may still start where a lane has yet to decode.
    std::optional<std::uint64_t> first;
    for (const Lane& lane : lanes_) {
        const std::uint64_t from = lane.run->open() ? lane.run->pieceStart() : lane.next;
        if (!first || from < *first)
            first = from;
    }
    return first;
}

void CharsetFinder::decode(const std::uint8_t* data, std::size_t size, std::uint64_t base, bool atEnd)
{
    for (Lane& lane : lanes_)
        decodeLane(lane, data, size, base, atEnd);
    if (atEnd)
        return;
    std::uint64_t from = base + size;
    for (const Lane& lane : lanes_)
        from = std::min(from, lane.next);
    carryStart_ = from;
    carry_.assign(reinterpret_cast<const char*>(data + (from - base)), static_cast<std::size_t>(base + size - from));
}

void CharsetFinder::decodeLane(Lane& lane, const std::uint8_t* data, std::size_t size, std::uint64_t base, bool atEnd)
{
    switch (charset_.kind) {
    case CharsetKind::Utf8:
        fast_ ? decodeUtf8<true>(lane, data, size, base, atEnd) : decodeUtf8<false>(lane, data, size, base, atEnd);
        break;
    case CharsetKind::Utf16Le:
    case CharsetKind::Utf16Be:
        fast_ ? decodeUtf16<true>(lane, data, size, base, atEnd) : decodeUtf16<false>(lane, data, size, base, atEnd);
        break;
    case CharsetKind::Utf32Le:
    case CharsetKind::Utf32Be:
        decodeUtf32(lane, data, size, base);
        break;
    case CharsetKind::SingleByte:
        fast_ ? decodeSingleByte<true>(lane, data, size, base) : decodeSingleByte<false>(lane, data, size, base);
        break;
    case CharsetKind::MultiByte:
        decodeMultiByte(lane, data, size, base, atEnd);
        break;
    }
}

// Well-formed UTF-8 only: no overlong forms, surrogates or values past
// U+10FFFF; a sequence that breaks off ends the run at its lead byte.
// Decodes the characters that start in [from, to); returns where it stopped
// (past `to` when a sequence runs on, before it when one needs more bytes).
template <bool Fast>
std::size_t CharsetFinder::decodeUtf8Range(Lane& lane, const std::uint8_t* data, std::size_t size,
                                           std::uint64_t base, bool atEnd, std::size_t from, std::size_t to)
{
    std::size_t i = from;
    while (i < to) {
        const std::uint8_t lead = data[i];
        if (lead < 0x80) {
            if constexpr (Fast) {
                std::size_t j = i;
                while (j < to && printableAscii(data[j]))
                    ++j;
                if (j > i) {
                    lane.run->addAscii(data + i, j - i, base + i);
                    i = j;
                    continue;
                }
                // Bytes that only end runs.
                while (j < to && data[j] < 0x80 && !printableAscii(data[j]))
                    ++j;
                lane.run->close();
                i = j;
                continue;
            } else {
                character(lane, lead, base + i);
                ++i;
                continue;
            }
        }
        const std::size_t length = lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3
                                   : lead >= 0xf0 && lead <= 0xf4                                   ? 4
                                                                                                   : 0;
        if (length == 0) {
            lane.run->close();
            ++i;
            continue;
        }
        if (i + length > size && !atEnd)
            break;  // the rest comes with the next bytes
        bool whole = i + length <= size;
        for (std::size_t k = 1; k < length && whole; ++k)
            whole = (data[i + k] & 0xc0) == 0x80;
        if (whole) {
            const std::uint8_t second = data[i + 1];
            whole = !((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second >= 0xa0) ||
                      (lead == 0xf0 && second < 0x90) || (lead == 0xf4 && second >= 0x90));
        }
        if (!whole) {
            lane.run->close();
            ++i;
            continue;
        }
        char32_t c = lead & (0xff >> (length + 1));
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (data[i + k] & 0x3f);
        character(lane, c, base + i);
        i += length;
    }
    return i;
}

// The fast loop takes 64 bytes at a time: a character's bytes are printable
// ASCII, tab or bytes of 0x80 and up, and a run of fewer such bytes than the
// minimum holds fewer characters, so only longer stretches are decoded.
template <bool Fast>
void CharsetFinder::decodeUtf8(Lane& lane, const std::uint8_t* data, std::size_t size, std::uint64_t base,
                               bool atEnd)
{
    std::size_t i = static_cast<std::size_t>(lane.next - base);
    if constexpr (Fast) {
        while (i + 64 + 3 <= size) {
            const std::uint64_t candidates =
                longRunsOnly(textBytes_(data + i), ~std::uint64_t{0}, 1, settings_.minLength, lane.run->open());
            std::size_t next = i + 64;
            int k = 0;
            while (k < 64) {
                const std::uint64_t ahead = candidates & fromBit(k);
                if (ahead == 0) {
                    lane.run->close();
                    break;
                }
                const int s = std::countr_zero(ahead);
                if (s > k)
                    lane.run->close();
                const std::uint64_t gaps = ~candidates & fromBit(s);
                const int e = gaps != 0 ? std::countr_zero(gaps) : 64;
                const std::size_t stop = decodeUtf8Range<true>(lane, data, size, base, atEnd, i + static_cast<std::size_t>(s),
                                                               i + static_cast<std::size_t>(e));
                if (stop < i + static_cast<std::size_t>(e)) {
                    lane.next = base + stop;  // a sequence waits for more bytes
                    return;
                }
                if (stop >= i + 64) {
                    next = stop;
                    break;
                }
                k = static_cast<int>(stop - i);
            }
            i = next;
        }
    }
    lane.next = base + decodeUtf8Range<Fast>(lane, data, size, base, atEnd, i, size);
}

template <bool Fast>
void CharsetFinder::decodeSingleByte(Lane& lane, const std::uint8_t* data, std::size_t size, std::uint64_t base)
{
    std::size_t i = static_cast<std::size_t>(lane.next - base);
    while (i < size) {
        if constexpr (Fast) {
            std::size_t j = i;
            while (j < size && printableAscii(data[j]))
                ++j;
            if (j > i) {
                lane.run->addAscii(data + i, j - i, base + i);
                i = j;
                continue;
            }
        }
        const char32_t c = table_[data[i]];
        if (c == kNoCharacter)
            lane.run->close();
        else
            character(lane, c, base + i);
        ++i;
    }
    lane.next = base + i;
}

template <bool Fast>
void CharsetFinder::decodeUtf16(Lane& lane, const std::uint8_t* data, std::size_t size, std::uint64_t base,
                                bool atEnd)
{
    const bool big = charset_.kind == CharsetKind::Utf16Be;
    const auto unitAt = [&](std::size_t i) -> char32_t {
        return big ? (char32_t{data[i]} << 8 | data[i + 1]) : (char32_t{data[i + 1]} << 8 | data[i]);
    };
    std::size_t i = static_cast<std::size_t>(lane.next - base);
    std::size_t plainUntil = 0;  // the fast loop leaves the units before it to the plain one
    while (i + 2 <= size) {
        if constexpr (Fast) {
            if (i >= plainUntil && !lane.run->open()) {
                i = passOverUtf16(lane, data, size, base, i, plainUntil);
                if (i + 2 > size)
                    break;
            }
        }
        const char32_t unit = unitAt(i);
        if constexpr (Fast) {
            // A stretch of units that are all printable ASCII.
            if (unit < 0x80 && printableAscii(static_cast<std::uint8_t>(unit))) {
                lane.run->add(unit, base + i);
                i += 2;
                continue;
            }
        }
        if (unit >= 0xd800 && unit <= 0xdbff) {
            if (i + 4 > size) {
                if (!atEnd)
                    break;
                lane.run->close();
                i += 2;
                continue;
            }
            const char32_t low = unitAt(i + 2);
            if (low >= 0xdc00 && low <= 0xdfff) {
                character(lane, 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00), base + i);
                i += 4;
                continue;
            }
            lane.run->close();
            i += 2;
            continue;
        }
        if (unit >= 0xdc00 && unit <= 0xdfff) {
            lane.run->close();
            i += 2;
            continue;
        }
        character(lane, unit, base + i);
        i += 2;
    }
    if (atEnd && i < size)
        lane.run->close();
    lane.next = base + i;
}

// Most of what UTF-16 finds in binary data is noise: stretches of units
// too short to report, ASCII strings read one byte off, or stretches whose
// characters cannot add up to the evidence the noise rule asks
// (text_model.h). From `from`, where no run is open, takes stretches of text
// units in the Basic Multilingual Plane that end inside the data; short ones
// are passed over, and the first longer one, when noisy, gives only its
// ASCII, as the rule would. Returns where to go on; stretches it leaves
// to the plain loop (surrogates, a stretch that may be writing or that
// reaches the end of the data) are from the same place to `plainUntil`.
std::size_t CharsetFinder::passOverUtf16(Lane& lane, const std::uint8_t* data, std::size_t size, std::uint64_t base,
                                         std::size_t from, std::size_t& plainUntil)
{
    const bool big = charset_.kind == CharsetKind::Utf16Be;
    const auto unitAt = [&](std::size_t i) -> char32_t {
        return big ? (char32_t{data[i]} << 8 | data[i + 1]) : (char32_t{data[i + 1]} << 8 | data[i]);
    };
    // First where the stretch ends, by a table small enough to stay in the
    // cache; the bounds are added up only for stretches that matter. Short
    // stretches, and the unit that ends each (no text character, no
    // surrogate: it only ends a run, and none is open), are passed over here.
    std::size_t j = from;
    std::size_t count = 0;
    bool nonAscii = false;
    for (;;) {
        j = from;
        nonAscii = false;
        while (j + 2 <= size) {
            const char32_t unit = unitAt(j);
            if (!((basicText_[unit >> 6] >> (unit & 63)) & 1))
                break;
            nonAscii = nonAscii || unit >= 0x80;
            j += 2;
        }
        count = (j - from) / 2;
        if (j + 2 > size || (unitAt(j) >= 0xd800 && unitAt(j) <= 0xdfff)) {
            plainUntil = j + 2;
            return from;
        }
        if (count >= settings_.minLength)
            break;
        from = j + 2;
    }
    if (!nonAscii || !settings_.noiseRule || count >= settings_.pieceLength) {
        plainUntil = j;
        return from;
    }
    // readsAsShiftedAscii, on the units in place.
    const auto shiftedAscii = [&] {
        std::size_t shifted = 0;
        for (std::size_t u = from; u < j; u += 2) {
            const char32_t unit = unitAt(u);
            if (unit >= 0x80 && !shiftedAsciiUnit(unit))
                return false;
            shifted += unit >= 0x80;
        }
        return shifted >= kShiftedAsciiCharacters;
    };
    const auto mayHoldWriting = [&] {
        std::int32_t sum = 0;
        std::size_t u = from;
        for (; u < j; u += 2) {
            sum = std::max(sum, 0) + bound_.at(unitAt(u));
            if (sum >= WritingBound::kThreshold)
                break;
        }
        if (u == j)
            return false;
        // Machine code gives characters of many scripts, each likely alone:
        // a stretch may still fail when each system is held to its own.
        FamilySums sums(bound_);
        for (u = from; u < j; u += 2) {
            if (sums.add(unitAt(u)))
                return true;
        }
        return false;
    };
    if (!shiftedAscii() && mayHoldWriting()) {
        plainUntil = j;
        return from;
    }
    // Noise: what the rule leaves of it, its stretches of ASCII.
    for (std::size_t k = from; k < j;) {
        std::size_t m = k;
        while (m < j && unitAt(m) < 0x80)
            m += 2;
        if ((m - k) / 2 >= settings_.minLength) {
            for (std::size_t u = k; u < m; u += 2)
                lane.run->add(unitAt(u), base + u);
            lane.run->close();
        }
        k = m == k ? k + 2 : m;
    }
    return j;
}

void CharsetFinder::decodeUtf32(Lane& lane, const std::uint8_t* data, std::size_t size, std::uint64_t base)
{
    const bool big = charset_.kind == CharsetKind::Utf32Be;
    std::size_t i = static_cast<std::size_t>(lane.next - base);
    for (; i + 4 <= size; i += 4) {
        const std::uint8_t* p = data + i;
        const char32_t c = big ? (char32_t{p[0]} << 24 | char32_t{p[1]} << 16 | char32_t{p[2]} << 8 | p[3])
                               : (char32_t{p[3]} << 24 | char32_t{p[2]} << 16 | char32_t{p[1]} << 8 | p[0]);
        if (c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            lane.run->close();
        else
            character(lane, c, base + i);
    }
    lane.next = base + i;
}

void CharsetFinder::decodeMultiByte(Lane& lane, const std::uint8_t* data, std::size_t size, std::uint64_t base,
                                    bool atEnd)
{
    // ASCII bytes stand for themselves but in the stateful ISO-2022-JP.
    const bool ascii = charset_.asciiCompatible && std::string_view(charset_.name) != "iso-2022-jp";
    std::size_t i = static_cast<std::size_t>(lane.next - base);
    while (i < size) {
        if (ascii && data[i] < 0x80) {
            character(lane, data[i], base + i);
            ++i;
            continue;
        }
        // Keep a whole window in view, so only the true end cuts a sequence.
        if (!atEnd && size - i < kWindow)
            break;
        const MultiByteDecoder::Step step = decoder_->next(data + i, size - i, atEnd);
        if (step.kind == MultiByteDecoder::Kind::NeedMore) {
            if (!atEnd)
                break;
            lane.run->close();
            decoder_->reset();
            ++i;
            continue;
        }
        if (step.kind == MultiByteDecoder::Kind::Invalid) {
            lane.run->close();
            decoder_->reset();
            ++i;
            continue;
        }
        if (lookahead_ && step.length > 1 && characterLogP(step.character) < kRare &&
            startsOneByteLater(data, size, i, atEnd)) {
            // A stray byte before text: reading from it pairs the text's
            // bytes wrongly, one byte on they read well.
            lane.run->close();
            ++i;
            continue;
        }
        character(lane, step.character, base + i);
        i += step.length;
    }
    lane.next = base + i;
}

// Random bytes before text in a multi-byte charset take its first byte as
// the trail of a character, and the text reads as other characters until an
// ASCII byte sets it right. Where a rare character starts, the characters
// read from there and from one byte on are weighed (characterLogP against
// random bytes): when
// the second reading is clearly the likelier, the byte is a stray one.
bool CharsetFinder::startsOneByteLater(const std::uint8_t* data, std::size_t size, std::size_t i, bool atEnd)
{
    const auto weigh = [&](std::size_t from) {
        double sum = 0;
        lookahead_->reset();
        std::size_t k = from;
        for (std::size_t n = 0; n < kLookahead && k < size; ++n) {
            const MultiByteDecoder::Step step = lookahead_->next(data + k, size - k, atEnd);
            if (step.kind != MultiByteDecoder::Kind::Character) {
                sum += characterLogP(kNoCharacter) * static_cast<double>(kLookahead - n);
                break;
            }
            // Against random bytes, so that readings of one-byte characters
            // (Shift_JIS's half-width kana) weigh as much as the others.
            sum += characterLogP(step.character) + kByteNats * static_cast<double>(step.length);
            k += step.length;
        }
        return sum;
    };
    return weigh(i + 1) > weigh(i) + kBetterBy;
}

}  // namespace quarrow::detail
