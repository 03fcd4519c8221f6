#pragma once
// The finders' fast path (Hyperscan picking the strings each kind looks
// at) against the plain reference (every kind on every string), on the same
// input: as one text, and as the strings a --find scan reads from it (every
// encoding, so UTF-16 readings, PEM lines and base64 blobs too). Also the
// work the kinds report stays within a bound linear in the input.

#include "find/find_kinds.h"
#include "find/find_scan.h"
#include "find/finder.h"
#include "strings/strings_scan.h"

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace quarrow::fuzz {

struct FindRecord {
    FindKind kind;
    std::string value, detail, encoding;
    std::uint64_t offset;
    bool operator==(const FindRecord&) const = default;
};

class FindsKept final : public FindSink {
public:
    void found(const PlacedFind& f) override
    {
        kept.push_back({f.kind, std::string(f.value), std::string(f.detail), std::string(f.encoding), f.offset});
    }
    std::vector<FindRecord> kept;
};

inline std::vector<FindRecord> findsInStrings(Finder& finder, std::string_view bytes, const StringsOptions& options)
{
    FindsKept kept;
    FindScan scan(finder, kept, options);
    scanStrings(bytes, options, scan);
    scan.finish();
    return kept.kept;
}

inline std::string describe(const std::vector<TextMatch>& matches)
{
    std::string out;
    for (const TextMatch& m : matches)
        out += std::to_string(m.begin) + "-" + std::to_string(m.end) + " " + std::string(kindName(m.kind)) + " " +
               m.value + " (" + m.detail + ")\n";
    return out;
}

inline std::string describe(const std::vector<FindRecord>& records)
{
    std::string out;
    for (const FindRecord& r : records)
        out += std::to_string(r.offset) + " " + std::string(kindName(r.kind)) + " " + r.value + " (" + r.detail +
               ") [" + r.encoding + "]\n";
    return out;
}

// The first byte sets the strings' minimum length (1 to 8).
inline std::string findDisagreement(const std::uint8_t* data, std::size_t size)
{
    if (!findPathSupported(FindPath::Hyperscan))
        return {};
    static Finder reference(KindSet::all(), FindPath::Reference);
    static Finder fast(KindSet::all(), FindPath::Hyperscan);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::uint64_t before = reference.context().work;
    const std::vector<TextMatch> plain = reference.find(bytes);
    const std::uint64_t work = reference.context().work - before;
    const std::vector<TextMatch> quick = fast.find(bytes);
    const auto same = [](const TextMatch& a, const TextMatch& b) {
        return std::tie(a.kind, a.begin, a.end, a.value, a.detail) == std::tie(b.kind, b.begin, b.end, b.value, b.detail);
    };
    if (plain.size() != quick.size() || !std::equal(plain.begin(), plain.end(), quick.begin(), same))
        return "one text: the reference finds\n" + describe(plain) + "and the fast path\n" + describe(quick);
    if (work > 64 * size + 4096)
        return "one text of " + std::to_string(size) + " bytes took " + std::to_string(work) + " units of work";

    StringsOptions options{.minLength = 1 + (size > 0 ? data[0] % 8 : 0),
                           .single = true,
                           .utf16le = true,
                           .utf16be = true,
                           .printable = true};
    const auto byReference = findsInStrings(reference, bytes, options);
    const auto byFast = findsInStrings(fast, bytes, options);
    if (byReference != byFast)
        return "strings: the reference finds\n" + describe(byReference) + "and the fast path\n" + describe(byFast);
    return {};
}

}  // namespace quarrow::fuzz
