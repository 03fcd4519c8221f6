// base64: blobs of at least 20 base64 characters (and their '=' padding)
// that decode to text or to a file format's signature. The detail names
// which: "text", or the format ("png", "gzip", ...). The decoded text is
// looked at again for every kind (see FindScan), its finds placed at the blob.
#include "find/base64_text.h"
#include "find/char_classes.h"
#include "find/find_context.h"
#include "find/find_kinds.h"

#include <algorithm>
#include <array>

namespace quarrow {
namespace {

using detail::isBase64Char;

constexpr std::size_t kMinChars = 20;

// Text, and a quarter of it ASCII at least: a run of one character
// ("666...") decodes to valid UTF-8 of one repeated character.
bool mostlyAsciiText(std::string_view decoded)
{
    const auto ascii = std::count_if(decoded.begin(), decoded.end(),
                                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return looksLikeText(decoded) && 4 * static_cast<std::size_t>(ascii) >= decoded.size();
}

// Four different characters at least.
bool variedEnough(std::string_view blob)
{
    std::array<bool, 256> seen{};
    int distinct = 0;
    for (char c : blob) {
        auto& s = seen[static_cast<unsigned char>(c)];
        distinct += s ? 0 : 1;
        s = true;
        if (distinct >= 4)
            return true;
    }
    return false;
}

// Three '=' at most pad a blob, so its run of base64 characters has this
// many at least.
constexpr std::size_t kMinRun = kMinChars - 3;

constexpr std::array<bool, 256> kBase64Chars = [] {
    std::array<bool, 256> chars{};
    for (int c = 0; c < 256; ++c)
        chars[static_cast<std::size_t>(c)] = isBase64Char(static_cast<char>(c));
    return chars;
}();

bool base64At(std::string_view text, std::size_t at)
{
    return kBase64Chars[static_cast<unsigned char>(text[at])];
}

// Where the first run of kMinRun base64 characters from `from` on begins,
// `from` being where a run may begin; or the text's size. Each window's last
// character is looked at first, so program text, which a short run of
// letters begins every few characters, costs a look every few characters
// rather than at each.
std::size_t longRunFrom(std::string_view text, std::size_t from)
{
    std::size_t start = from;
    std::size_t checked = 0;  // base64 characters known from start on
    while (start + kMinRun <= text.size()) {
        std::size_t end = start + kMinRun;
        while (end > start + checked && base64At(text, end - 1))
            --end;
        if (end == start + checked)
            return start;
        checked = start + kMinRun - end;
        start = end;
    }
    return text.size();
}

void findBase64(std::string_view text, FindContext& context, std::vector<TextMatch>& out)
{
    context.work += text.size();
    // Shorter runs are passed over unread: no blob is made of them.
    for (std::size_t i = longRunFrom(text, 0); i < text.size();) {
        std::size_t end = i + kMinRun;
        while (end < text.size() && base64At(text, end))
            ++end;
        std::size_t padded = end;
        while (padded < text.size() && padded - end < 3 && text[padded] == '=')
            ++padded;
        // Next to '-' or '_' the run is part of base64url or of a name; next
        // to a dot between such runs, part of a token like a JWT.
        const auto joins = [&text](std::size_t at, std::size_t beyond) {
            const char c = text[at];
            return c == '-' || c == '_' || (c == '.' && beyond < text.size() && detail::isBase64UrlChar(text[beyond]));
        };
        const bool joined = (i > 0 && joins(i - 1, i - 2)) || (padded < text.size() && joins(padded, padded + 1));
        if (padded - i >= kMinChars && !joined) {
            context.work += padded - i;
            const std::string_view blob = text.substr(i, padded - i);
            if (decodeBase64(blob, Base64Alphabet::Standard, context.decoded) && variedEnough(blob)) {
                std::string_view what = mostlyAsciiText(context.decoded) ? "text" : fileMagicName(context.decoded);
                if (!what.empty())
                    out.push_back({FindKind::Base64, i, padded, std::string(blob), std::string(what)});
            }
        }
        i = longRunFrom(text, padded);
    }
}

bool base64Char(char c) { return isBase64Char(c); }

constexpr Trigger kTriggers[] = {{"[A-Za-z0-9+/]{18}", false, {base64Char, 18}}};

}  // namespace

extern const KindDefinition kBase64Kind;
const KindDefinition kBase64Kind{FindKind::Base64, "base64",
                                 "base64 blobs of 20 characters or more that decode to text or a known file format",
                                 kTriggers, findBase64};

}  // namespace quarrow
