#pragma once
// PEM blocks ("-----BEGIN CERTIFICATE-----" ... "-----END CERTIFICATE-----"):
// the check of a block's lines, shared by the pem kind, which finds blocks
// within one run of text, and PemLines, which joins the lines of a block
// that the strings mode found as strings of their own, one a line.

#include "find/text_run.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

struct FindContext;

inline constexpr std::size_t kMaxPemBlock = 64 * 1024;

// The lines between BEGIN and END: optional "Name: value" headers (an
// encrypted key's, an OpenPGP armor's) and a blank line, then base64, and for
// OpenPGP a "=XXXX" checksum line. The decoded bytes must suit the label: a
// DER structure exactly filling them for certificates and keys, an OpenSSH
// key's signature for "OPENSSH PRIVATE KEY", anything for OpenPGP and for
// encrypted blocks.
bool pemLinesValid(std::string_view label, const std::vector<std::string_view>& lines, FindContext& context);

// The label of a BEGIN line at `at` ("-----BEGIN " label "-----") and where
// the line ends, or nothing.
std::optional<std::string_view> pemBeginLabel(std::string_view text, std::size_t at, std::size_t& end);

// Joins the lines of PEM blocks that arrive as strings of their own. The
// strings of one encoding are offered in order; a string whose bytes do not
// follow the last one's after a line end (one or two characters, or two line
// ends for a blank line) ends the block being gathered.
class PemLines {
public:
    struct Block {
        TextRun beginRun;        // the BEGIN line's run (its text no longer valid)
        std::size_t beginIndex;  // where "-----BEGIN" starts in it
        std::string value;       // the lines joined with '\n'
        std::string label;
    };

    // A finished and valid block, if this string ended one.
    std::optional<Block> offer(const TextRun& run, FindContext& context);
    // Whether a block is being gathered: only then, or when a string holds
    // "-----BEGIN ", need it be offered.
    bool gathering() const { return open_; }

private:
    // Where the run ends in the scanned bytes, in a way comparable with the
    // next run of the same container.
    struct Place {
        bool inflated = false;
        std::uint64_t stream = 0;
        std::uint64_t position = 0;
    };
    static Place startOf(const TextRun& run);
    static Place endOf(const TextRun& run);
    void start(const TextRun& run, std::size_t at, std::string_view label);

    bool open_ = false;
    Block block_;
    std::vector<std::size_t> lineStarts_;
    Place lastEnd_;
    unsigned bytesPerChar_ = 1;
};

}  // namespace quarrow
