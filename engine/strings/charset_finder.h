#pragma once
// The runs of one charset (--charset): its bytes decoded into code points,
// each text character added to the run of its alignment (UTF-16 has two,
// UTF-32 four, the others one), anything else ending it. Invalid or cut
// sequences end a run; decoding starts again one byte on (one unit on for
// UTF-16 and UTF-32).
//
// Every kind has a plain loop (Reference) that decodes one character at a
// time; UTF-8, UTF-16 and the single-byte tables have a faster one beside it
// that takes stretches of ASCII whole and must find the same runs.

#include "base/scan_options.h"
#include "strings/run_finder.h"
#include "strings/text_run.h"
#include "text/charsets.h"
#include "text/code_points.h"
#include "text/decoders.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace quarrow::detail {

// The bytes of whole UTF-8 sequences and of printable ASCII in a block of
// 64, from its masks (and the three bytes after it, at p + 64).
inline std::uint64_t utf8TextBytes(std::uint64_t ascii, std::uint64_t continuation, std::uint64_t lead2,
                                   std::uint64_t lead3, std::uint64_t lead4, const std::uint8_t* p)
{
    const std::uint64_t next = std::uint64_t{(p[64] & 0xc0) == 0x80} | std::uint64_t{(p[65] & 0xc0) == 0x80} << 1 |
                               std::uint64_t{(p[66] & 0xc0) == 0x80} << 2;
    const std::uint64_t c1 = (continuation >> 1) | (next << 63);
    const std::uint64_t c2 = (continuation >> 2) | (next << 62);
    const std::uint64_t c3 = (continuation >> 3) | (next << 61);
    const std::uint64_t v2 = lead2 & c1, v3 = lead3 & c1 & c2, v4 = lead4 & c1 & c2 & c3;
    const std::uint64_t valid = v2 | v3 | v4;
    return ascii | valid | (valid << 1) | ((v3 | v4) << 2) | (v4 << 3);
}

class CharsetFinder final : public RunFinder {
public:
    CharsetFinder(const Charset& charset, TextRunSettings settings, RunReceiver& receiver, ScanPath path);

    void feed(const std::uint8_t* bytes, std::size_t n, std::uint64_t position) override;
    void finish() override;
    void cut(std::uint64_t position) override;
    std::optional<std::uint64_t> firstOpen() const override;
    bool inOrder() const override { return lanes_.size() == 1; }

private:
    struct Lane {
        std::unique_ptr<TextRun> run;
        std::uint64_t next = 0;  // where its next character starts
    };

    // Decodes what the bytes [base, base + size) allow; atEnd: nothing follows.
    void decode(const std::uint8_t* data, std::size_t size, std::uint64_t base, bool atEnd);
    void decodeLane(Lane& lane, const std::uint8_t* data, std::size_t size, std::uint64_t base, bool atEnd);
    template <bool Fast>
    void decodeUtf8(Lane& lane, const std::uint8_t* data, std::size_t size, std::uint64_t base, bool atEnd);
    template <bool Fast>
    std::size_t decodeUtf8Range(Lane& lane, const std::uint8_t* data, std::size_t size, std::uint64_t base,
                                bool atEnd, std::size_t from, std::size_t to);
    template <bool Fast>
    void decodeSingleByte(Lane& lane, const std::uint8_t* data, std::size_t size, std::uint64_t base);
    template <bool Fast>
    void decodeUtf16(Lane& lane, const std::uint8_t* data, std::size_t size, std::uint64_t base, bool atEnd);
    std::size_t passOverUtf16(Lane& lane, const std::uint8_t* data, std::size_t size, std::uint64_t base,
                              std::size_t from, std::size_t& plainUntil);
    void decodeUtf32(Lane& lane, const std::uint8_t* data, std::size_t size, std::uint64_t base);
    void decodeMultiByte(Lane& lane, const std::uint8_t* data, std::size_t size, std::uint64_t base, bool atEnd);
    void character(Lane& lane, char32_t c, std::uint64_t offset);
    bool startsOneByteLater(const std::uint8_t* data, std::size_t size, std::size_t i, bool atEnd);

    const Charset& charset_;
    TextRunSettings settings_;
    const CodePoints& points_;
    const WritingBound& bound_;
    bool fast_;
    std::uint64_t (*textBytes_)(const std::uint8_t*) = nullptr;  // the fast UTF-8 loop's mask
    std::vector<Lane> lanes_;
    std::array<char32_t, 256> table_{};  // single-byte charsets
    std::vector<std::uint64_t> basicText_;  // UTF-16: a bit for each text character of the BMP
    std::unique_ptr<MultiByteDecoder> decoder_;
    std::unique_ptr<MultiByteDecoder> lookahead_;  // a stateless charset's second reading (startsOneByteLater)
    std::string carry_;  // bytes a lane has yet to decode, from carryStart_
    std::uint64_t carryStart_ = 0;
    std::string joined_;
};

}  // namespace quarrow::detail
