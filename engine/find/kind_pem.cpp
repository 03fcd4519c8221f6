// pem: PEM blocks (certificates, keys, requests, OpenPGP armor) within one
// run of text, their lines separated by spaces or by written "\n" escapes
// (as in source code or JSON); PemLines joins the blocks whose lines came as
// strings of their own. The detail is the label ("CERTIFICATE").
#include "find/base64_text.h"
#include "find/char_classes.h"
#include "find/find_context.h"
#include "find/find_kinds.h"
#include "find/pem_blocks.h"

#include <algorithm>

namespace quarrow {
namespace {

using detail::isBase64Char;
using detail::isDigit;
using detail::isUpper;

constexpr std::string_view kBegin = "-----BEGIN ";
constexpr std::string_view kDashes = "-----";
// pemBeginLabel's loop lets a label grow to 49 characters, so one longer than 48 is seen and
// refused rather than cut short.
constexpr std::size_t kMaxLabel = 48;

std::string_view trimmed(std::string_view line)
{
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

// A DER value (tag 0x30, a sequence) whose length fills `bytes` exactly.
bool derSequence(std::string_view bytes)
{
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0x30)
        return false;
    const auto first = static_cast<unsigned char>(bytes[1]);
    // Short form: a second byte below 0x80 is the length itself, so 30 03 and three bytes is 5
    // bytes in all. Long form: 0x82 says two length bytes follow, so 30 82 01 0A needs 266 more
    // bytes, 270 in all. Zero or more than four length bytes is refused.
    std::size_t length = first, header = 2;
    if (first & 0x80u) {
        const std::size_t count = first & 0x7fu;
        if (count == 0 || count > 4 || bytes.size() < 2 + count)
            return false;
        length = 0;
        for (std::size_t i = 0; i < count; ++i)
            length = (length << 8) | static_cast<unsigned char>(bytes[2 + i]);
        header = 2 + count;
    }
    return header + length == bytes.size();
}

// The block's lines in one run: split at written "\n" and "\r\n" escapes
// when there are any, at spaces otherwise.
std::vector<std::string_view> splitBody(std::string_view body)
{
    std::vector<std::string_view> lines;
    // The choice holds for the whole body: once one written "\n" is found, spaces no longer split
    // lines.
    const bool escaped = body.find("\\n") != std::string_view::npos;
    std::size_t start = 0;
    // Running to i == size treats the body's end as a separator, so the last line is pushed;
    // back-to-back separators give empty lines, which pemLinesValid skips.
    for (std::size_t i = 0; i <= body.size();) {
        std::size_t separator = 0;
        if (i == body.size())
            separator = 1;
        else if (escaped && body.compare(i, 4, "\\r\\n") == 0)
            separator = 4;
        else if (escaped && body.compare(i, 2, "\\n") == 0)
            separator = 2;
        else if (!escaped && (body[i] == ' ' || body[i] == '\t'))
            separator = 1;
        if (separator == 0) {
            ++i;
            continue;
        }
        lines.push_back(body.substr(start, i - start));
        i += separator;
        start = i;
    }
    return lines;
}

void findPem(std::string_view text, FindContext& context, std::vector<TextMatch>& out)
{
    context.work += text.size();
    for (std::size_t at = text.find(kBegin); at != std::string_view::npos;) {
        std::size_t bodyStart = 0;
        const auto label = pemBeginLabel(text, at, bodyStart);
        // The END search stops at the next BEGIN, so a block whose END is missing cannot take in
        // the block after it; the loop then moves to that BEGIN whether or not this one matched.
        const std::size_t nextBegin = text.find(kBegin, at + 1);
        if (label) {
            const std::string end = std::string("-----END ").append(*label).append(kDashes);
            const std::size_t searchEnd = std::min({nextBegin, text.size(), bodyStart + kMaxPemBlock});
            // Searching a prefix cut at searchEnd means the whole END line must lie before that
            // limit, not only its start.
            const std::size_t endAt = text.substr(0, searchEnd).find(end, bodyStart);
            context.work += searchEnd - bodyStart;
            if (endAt != std::string_view::npos) {
                std::vector<std::string_view> lines = splitBody(text.substr(bodyStart, endAt - bodyStart));
                if (pemLinesValid(*label, lines, context)) {
                    const std::size_t blockEnd = endAt + end.size();
                    out.push_back({FindKind::Pem, at, blockEnd, std::string(text.substr(at, blockEnd - at)),
                                   std::string(*label)});
                }
            }
        }
        at = nextBegin;
    }
}

constexpr Trigger kTriggers[] = {{"-----BEGIN [A-Z0-9]"}};

}  // namespace

// A label is upper-case letters, digits and spaces, not ending in a space, directly followed by
// five dashes; on success end is set just past those dashes and the label is a view into text.
std::optional<std::string_view> pemBeginLabel(std::string_view text, std::size_t at, std::size_t& end)
{
    if (text.compare(at, kBegin.size(), kBegin) != 0)
        return std::nullopt;
    const std::size_t labelStart = at + kBegin.size();
    std::size_t labelEnd = labelStart;
    while (labelEnd < text.size() && labelEnd - labelStart <= kMaxLabel &&
           (isUpper(text[labelEnd]) || isDigit(text[labelEnd]) || text[labelEnd] == ' '))
        ++labelEnd;
    if (labelEnd == labelStart || text[labelEnd - 1] == ' ' || labelEnd - labelStart > kMaxLabel ||
        text.compare(labelEnd, kDashes.size(), kDashes) != 0)
        return std::nullopt;
    end = labelEnd + kDashes.size();
    return text.substr(labelStart, labelEnd - labelStart);
}

bool pemLinesValid(std::string_view label, const std::vector<std::string_view>& lines, FindContext& context)
{
    const bool openPgp = label.starts_with("PGP ");
    // Lines holding ':' before the first base64 line count as headers; in PGP armor a
    // five-character line starting with '=' after the base64 is the checksum, and any non-empty
    // line after it fails the block.
    bool headers = false, base64Seen = false, checksumSeen = false, padded = false;
    std::string base64;
    for (std::string_view raw : lines) {
        const std::string_view line = trimmed(raw);
        context.work += raw.size();
        if (line.empty())
            continue;
        if (checksumSeen)
            return false;
        if (!base64Seen && line.find(':') != std::string_view::npos) {
            headers = true;
            continue;
        }
        if (openPgp && base64Seen && line.size() == 5 && line[0] == '=') {
            checksumSeen = true;
            continue;
        }
        const bool allBase64 = std::all_of(line.begin(), line.end(), [](char c) { return isBase64Char(c) || c == '='; });
        // Padding only at the very end.
        if (!allBase64 || padded)
            return false;
        // A line ending in '=' must be the last base64 line: any base64 line after it fails.
        padded = line.back() == '=';
        base64Seen = true;
        base64.append(line);
    }
    // The decoded bytes go into the context's shared buffer, replacing what was there, and the
    // checks below read them from it.
    if (base64.size() < 16 || !decodeBase64(base64, Base64Alphabet::Standard, context.decoded))
        return false;
    // Armor and blocks with headers are accepted once the base64 decodes; their decoded bytes get
    // no structure check.
    if (openPgp || headers)
        return true;
    if (label == "OPENSSH PRIVATE KEY")
        return context.decoded.starts_with(std::string_view("openssh-key-v1\0", 15));
    return derSequence(context.decoded);
}

// Runs decoded from a stream are placed by their origin's offsets, others by the run's own offset,
// so offer can tell whether one string directly follows the last.
PemLines::Place PemLines::startOf(const TextRun& run)
{
    if (run.origin && run.origin->inStream())
        return {true, run.origin->fileOffset, run.origin->decodedOffset};
    return {false, 0, run.offset};
}

PemLines::Place PemLines::endOf(const TextRun& run)
{
    Place place = startOf(run);
    place.position += run.distanceOf(run.text.size());
    return place;
}

// The kept copy of the run has its text emptied; when the run carries positions they are dropped
// and the BEGIN line's distance is stored in beginIndex instead, at one byte per character.
void PemLines::start(const TextRun& run, std::size_t at, std::string_view label)
{
    open_ = true;
    block_.beginRun = run;
    block_.beginRun.text = {};
    block_.beginIndex = at;
    if (run.positions) {
        // The positions go with the text: the BEGIN line's distance is kept.
        block_.beginRun.positions = nullptr;
        block_.beginRun.bytesPerChar = 1;
        block_.beginIndex = static_cast<std::size_t>(run.distanceOf(at));
    }
    block_.label = std::string(label);
    block_.value = std::string(run.text.substr(at));
    lineStarts_.clear();
    lastEnd_ = endOf(run);
    // At least 1, so the gap limit in offer is never zero.
    bytesPerChar_ = std::max(1u, run.bytesPerChar);
}

std::optional<PemLines::Block> PemLines::offer(const TextRun& run, FindContext& context)
{
    context.work += run.text.size();
    if (open_) {
        const Place here = startOf(run);
        // The next string must start after the last one ended and no more than four characters'
        // worth of bytes later: with 2 bytes per character, at most 8 bytes.
        const std::uint64_t gapLimit = 4u * bytesPerChar_;
        const bool follows = here.inflated == lastEnd_.inflated && here.stream == lastEnd_.stream &&
                             here.position > lastEnd_.position && here.position - lastEnd_.position <= gapLimit;
        // A string holding another BEGIN, or one that would take the block past kMaxPemBlock,
        // closes the open block with no result; the code below then checks whether it begins a new
        // one.
        if (follows && run.text.find(kBegin) == std::string_view::npos &&
            block_.value.size() + run.text.size() < kMaxPemBlock) {
            const std::string end = std::string("-----END ").append(block_.label).append(kDashes);
            const std::size_t endAt = run.text.find(end);
            lineStarts_.push_back(block_.value.size() + 1);
            block_.value += '\n';
            if (endAt == std::string_view::npos) {
                block_.value.append(run.text);
                lastEnd_ = endOf(run);
                return std::nullopt;
            }
            block_.value.append(run.text.substr(0, endAt + end.size()));
            open_ = false;
            // The lines between the BEGIN line and the END line's start.
            std::vector<std::string_view> lines;
            const std::string_view value = block_.value;
            for (std::size_t k = 0; k < lineStarts_.size(); ++k) {
                const std::size_t from = lineStarts_[k];
                // Each line ends just before the next '\n', the last where END starts. Example:
                // value "-----BEGIN X-----\nAAAA\nBB" plus END gives starts 18 and 23, so lines
                // "AAAA" (18 to 22) and "BB".
                const std::size_t to = k + 1 < lineStarts_.size() ? lineStarts_[k + 1] - 1 : value.size() - end.size();
                lines.push_back(value.substr(from, to - from));
            }
            // The BEGIN line's own string ends at its dashes; anything
            // before "-----END" on the last line is one more line.
            if (pemLinesValid(block_.label, lines, context))
                return block_;
            return std::nullopt;
        }
        open_ = false;
    }
    // A string ending with a BEGIN line starts a block.
    const std::size_t at = run.text.rfind(kBegin);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::size_t lineEnd = 0;
    const auto label = pemBeginLabel(run.text, at, lineEnd);
    if (label && trimmed(run.text.substr(lineEnd)).empty())
        start(run, at, *label);
    return std::nullopt;
}

extern const KindDefinition kPemKind;
const KindDefinition kPemKind{FindKind::Pem, "pem",
                              "PEM blocks: certificates, keys and requests between BEGIN and END lines, checked",
                              kTriggers, findPem};

}  // namespace quarrow
