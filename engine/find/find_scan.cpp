/*
 * Takes the strings a strings-mode scan reports and holds each as a small Held record beside its
 * text in a TextBatch. Once about kBatchBytes have gathered, it runs the Finder over the front of
 * the batch, places each find in the file and hands it to the FindSink. found() pairs the two
 * byte-order readings of one UTF-16 text and keeps one of them; the earlier reading stays open,
 * and out of any look, until a later string shows whether its shadow follows. lookAt() builds a
 * TextRun only for texts with finds or PEM lines to offer, and handOn() sends base64 text blobs
 * back through scanStrings and the Finder. finish() must come after the last string so the held
 * rest is looked at.
 */
#include "find/find_scan.h"

#include "find/base64_text.h"
#include "find/charset_positions.h"
#include "find/find_kinds.h"

namespace quarrow {
namespace {

// Where a run lies, comparable between runs of one container: a string from
// inflated bytes is placed at its stream, so its place within the stream's
// bytes tells it apart from its neighbours.
struct Place {
    bool inflated = false;
    std::uint64_t stream = 0;
    std::uint64_t position = 0;
};

// Places in one stream compare by decoded offset. Strings in different streams, or one inflated
// and one not, never count as neighbours in shadowedBy or found.
Place placeOf(std::uint64_t offset, const std::optional<Origin>& origin)
{
    if (origin && origin->inStream())
        return {true, origin->fileOffset, origin->decodedOffset};
    return {false, 0, offset};
}

struct Placement {
    std::uint64_t offset;
    std::optional<Origin> origin;
};

// The run's distanceOf turns a character index into a byte distance. That distance is added to the
// file offset, or, for inflated text, to the decoded offset only, so the reported offset stays the
// stream's start. Example: a run at 100 with no origin and a distance of 6 is placed at 106.
Placement placementAt(const TextRun& run, std::size_t index)
{
    const std::uint64_t distance = run.distanceOf(index);
    if (!run.origin)
        return {run.offset + distance, std::nullopt};
    Origin origin = *run.origin;
    if (origin.inStream())
        origin.decodedOffset += distance;
    else
        origin.fileOffset += distance;
    return {origin.fileOffset, origin};
}

// The strings of decoded bytes, kept.
class StringCollector final : public StringSink {
public:
    void found(const FoundString& string) override
    {
        // Texts share one buffer and are kept as start and length. Views into it are taken only
        // after every string has been appended, because appending can move the buffer.
        strings.push_back({string.offset, string.encoding, texts.size(), string.text.size()});
        texts.append(string.text);
    }
    struct Kept {
        std::uint64_t offset;
        StringEncoding encoding;
        std::size_t start, length;
    };
    std::vector<Kept> strings;
    std::string texts;
};

// Only UTF-16 has the two readings of one text that FindScan weighs.
bool isUtf16(StringEncoding encoding)
{
    return encoding == StringEncoding::Utf16Le || encoding == StringEncoding::Utf16Be;
}

}  // namespace

TextRun textRunOf(const FoundString& string)
{
    TextRun run;
    run.offset = string.offset;
    run.encoding = encodingLabel(string);
    run.text = string.text;
    // A charset string's bytes per character come from its charset's unit size; every other
    // encoding gets its ratio of file bytes to text bytes.
    run.bytesPerChar = string.encoding == StringEncoding::Charset ? CharsetPositions::unitBytes(string.charset)
                                                                  : fileBytesPerTextByte(string.encoding);
    run.origin = string.origin;
    return run;
}

void leaveOutRunsWithoutFinds(StringsOptions& strings, KindSet kinds)
{
    strings.runsHolding = bytesInEveryFind(kinds);
}

FindScan::FindScan(Finder& finder, FindSink& sink, const StringsOptions& strings)
    : finder_(finder), sink_(sink), strings_(strings)
{
}

TextRun FindScan::runOf(std::size_t index) const
{
    const Held& held = held_[index];
    FoundString string{.offset = held.offset, .encoding = held.encoding, .text = batch_.text(index)};
    string.charset = held.charset;
    string.origin = originOf(held);
    TextRun run = textRunOf(string);
    // Only a charset whose positions differ from the text's gets a position map, and the one
    // shared charsetPositions_ is rebound each time.
    if (held.encoding == StringEncoding::Charset && !CharsetPositions::sameAsText(held.charset)) {
        charsetPositions_.bind(held.charset, run.text);
        run.positions = &charsetPositions_;
    }
    return run;
}

std::optional<Origin> FindScan::originOf(const Held& held) const
{
    if (held.origin == kNoOrigin)
        return std::nullopt;
    return origins_[held.origin];
}

bool FindScan::shadowedBy(std::size_t earlier, const FoundString& later, bool& laterWins) const
{
    const Held& held = held_[earlier];
    const bool earlierLe = held.encoding == StringEncoding::Utf16Le;
    const bool laterLe = later.encoding == StringEncoding::Utf16Le;
    // Only two UTF-16 strings of opposite byte orders can be two readings of one text.
    if (!isUtf16(held.encoding) || earlierLe == laterLe)
        return false;
    const Place a = placeOf(held.offset, originOf(held));
    const Place b = placeOf(later.offset, later.origin);
    // The later reading must start exactly one byte on, in the same stream or with both outside
    // any stream. Example: little-endian at 40 and big-endian at 41 pair; a string at 42 does not.
    if (a.inflated != b.inflated || a.stream != b.stream || b.position != a.position + 1)
        return false;
    // The longer reading; of two as long ("\0A\0B\0C\0\0" is both), the one at
    // an even offset, as UTF-16 text in files is aligned.
    const std::size_t earlierLength = batch_.text(earlier).size();
    // Example: earlier at 41 and later at 42, both 5 characters long: they tie, 42 is even, so the
    // later wins. Had the earlier held 6 characters, it would win.
    laterWins = later.text.size() > earlierLength || (later.text.size() == earlierLength && b.position % 2 == 0);
    return true;
}

[[gnu::always_inline]] inline void FindScan::add(const FoundString& string)
{
    batch_.add(string.text);
    std::uint32_t origin = kNoOrigin;
    if (string.origin) {
        // Only strings with an origin take a slot in origins_, so most strings cost no Origin.
        origin = static_cast<std::uint32_t>(origins_.size());
        origins_.push_back(*string.origin);
    }
    held_.push_back({string.offset, origin, string.encoding, string.charset});
}

void FindScan::found(const FoundString& string)
{
    const bool utf16 = isUtf16(string.encoding);
    bool laterWins = false;
    if (!utf16 && !openUtf16_) [[likely]] {
        // Most strings: nothing to weigh them against.
        add(string);
    } else if (openUtf16_ && utf16 && shadowedBy(*openUtf16_, string, laterWins)) {
        // Of the two readings of one UTF-16 text, one is looked at.
        if (laterWins) {
            // The earlier text stays in the batch but is marked dropped, so lookAt and the Finder
            // skip it. A later reading that loses is never added at all.
            batch_.drop(*openUtf16_);
            add(string);
        }
        // The pair is closed either way, so a third reading is never weighed against it.
        openUtf16_.reset();
    } else {
        if (openUtf16_) {
            const Held& open = held_[*openUtf16_];
            const Place a = placeOf(open.offset, originOf(open));
            const Place b = placeOf(string.offset, string.origin);
            // A string past the shadow's position, or in another place, means no shadow can come
            // any more. A string at the same or the next position keeps the text open.
            if (a.inflated != b.inflated || a.stream != b.stream || b.position > a.position + 1)
                openUtf16_.reset();
        }
        add(string);
        // A new UTF-16 text becomes the open one; any earlier open text stays in the batch as it
        // is.
        if (utf16)
            openUtf16_ = held_.size() - 1;
    }
    // Only the texts before the open one are looked at, so the open text waits in the batch for
    // its shadow. If it is the first text, lookAt(0) does nothing until the text closes.
    if (batch_.bytes() >= kBatchBytes)
        lookAt(openUtf16_ ? *openUtf16_ : held_.size());
}

// Lets the first `count` texts of the batch go, keeping the others' origins.
void FindScan::letGo(std::size_t count)
{
    batch_.removeFront(count);
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(count));
    // Origins were pushed in the same order as their texts, so each kept text's origin index is at
    // least `kept`. Copying them down in place therefore never reads a slot that has already been
    // overwritten.
    std::size_t kept = 0;
    for (Held& held : held_) {
        if (held.origin != kNoOrigin) {
            origins_[kept] = origins_[held.origin];
            held.origin = static_cast<std::uint32_t>(kept++);
        }
    }
    origins_.resize(kept);
}

bool FindScan::keepGoing(const ScanProgress& progress)
{
    return sink_.keepGoing(progress);
}

void FindScan::finish()
{
    // Clearing the open text first lets the whole batch, that text included, be looked at.
    openUtf16_.reset();
    lookAt(held_.size());
}

PemLines& FindScan::pemLinesFor(std::string_view encoding)
{
    // There is one PemLines per encoding name, so a block's lines are joined only with lines of
    // the same encoding.
    for (auto& [name, lines] : pem_) {
        if (name == encoding)
            return lines;
    }
    pem_.emplace_back(std::string(encoding), PemLines());
    return pem_.back().second;
}

// Looks at the first `count` texts of the batch and lets them go.
void FindScan::lookAt(std::size_t count)
{
    if (count == 0)
        return;
    matches_.clear();
    finder_.find(batch_, matches_, count);
    // Kept apart: what base64 blobs decode to is looked at in between.
    lookedFor_ = finder_.lookedFor();
    const bool joinPem = finder_.kinds().has(FindKind::Pem);
    std::size_t next = 0;
    for (std::size_t k = 0; k < count; ++k) {
        if (batch_.dropped(k))
            continue;
        ++looked_;
        // Matches come ordered by text, so `next` walks through them in step with k.
        const bool found = next < matches_.size() && matches_[next].run == k;
        // PEM lines only matter after a BEGIN line.
        const bool offerPem = joinPem && (pemGathering_ > 0 || lookedFor_[k].has(FindKind::Pem));
        if (!found && !offerPem)
            continue;
        const TextRun run = runOf(k);
        for (; next < matches_.size() && matches_[next].run == k; ++next)
            handOn(run, matches_[next].match, 0);
        PemLines* pem = offerPem ? &pemLinesFor(run.encoding) : nullptr;
        if (pem) {
            const bool was = pem->gathering();
            auto block = pem->offer(run, finder_.context());
            // Keeps pemGathering_ equal to the number of PemLines in the middle of a block: +1
            // when this line starts a block, -1 when it ends one.
            pemGathering_ += (pem->gathering() ? 1 : 0) - (was ? 1 : 0);
            if (block) {
                // A joined block is placed at its first character in the run of its BEGIN line.
                const Placement at = placementAt(block->beginRun, block->beginIndex);
                sink_.found({FindKind::Pem, block->value, block->label, at.offset, block->beginRun.encoding,
                             at.origin});
            }
        }
    }
    letGo(count);
    // The open text's index moves down by the number of texts let go. lookAt is never given a
    // count past that index, so it stays valid.
    if (openUtf16_)
        *openUtf16_ -= count;
}

void FindScan::handOn(const TextRun& run, const TextMatch& match, int depth)
{
    const Placement at = placementAt(run, match.begin);
    std::string_view detail = match.detail;
    if (depth > 0) {
        // detail_ keeps the joined text alive while the sink reads the view. A nested call
        // overwrites it only after found() has returned.
        detail_ = match.detail.empty() ? std::string("in base64") : match.detail + ", in base64";
        detail = detail_;
    }
    sink_.found({match.kind, match.value, detail, at.offset, run.encoding, at.origin});
    // Depth counts decodings. A blob in the file (depth 0) is decoded, a text blob inside it
    // (depth 1) is decoded once more, and finds at depth 2 are not looked into.
    if (match.kind == FindKind::Base64 && match.detail == "text" && depth < kMaxBase64Depth)
        lookInsideBase64(run, match, depth);
}

void FindScan::lookInsideBase64(const TextRun& blobRun, const TextMatch& blob, int depth)
{
    std::string decoded;
    if (!decodeBase64(blob.value, Base64Alphabet::Standard, decoded))
        return;
    StringCollector collector;
    scanStrings(decoded, strings_, collector);
    TextBatch texts;
    for (const auto& kept : collector.strings)
        texts.add(std::string_view(collector.texts).substr(kept.start, kept.length));
    std::vector<BatchMatch> matches;
    // This find replaces the Finder's lookedFor(), which is why lookAt copies it first. No
    // PemLines sees these texts, so PEM lines inside a blob are not joined.
    finder_.find(texts, matches);
    // Everything found inside sits where the blob begins.
    TextRun at = blobRun;
    at.offset = placementAt(blobRun, blob.begin).offset;
    at.origin = placementAt(blobRun, blob.begin).origin;
    // With no text or positions and begin set to 0 below, every inner find is placed at the blob's
    // start, whatever its position in the decoded text.
    at.positions = nullptr;
    at.bytesPerChar = 0;
    at.text = {};
    for (const BatchMatch& m : matches) {
        TextMatch placed = m.match;
        placed.begin = 0;
        handOn(at, placed, depth + 1);
    }
}

}  // namespace quarrow
