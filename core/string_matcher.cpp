#include "core/string_matcher.h"

#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

namespace quarrow::core {
namespace {

// The code points of UTF-8 text; a broken sequence counts as U+FFFD.
template <typename Each>
void forEachCodePoint(std::string_view text, Each each)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
        if (length == 0 || i + length > text.size()) {
            each(char32_t{0xfffd});
            ++i;
            continue;
        }
        char32_t point = length == 1 ? lead : lead & (0x3f >> (length - 1));
        for (std::size_t k = 1; k < length; ++k)
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        each(point);
        i += length;
    }
}

// The filter text as the bytes a string holds, or nothing when it has a
// character no string can hold.
std::optional<std::string> latin1Bytes(std::string_view utf8)
{
    std::string bytes;
    bool fits = true;
    forEachCodePoint(utf8, [&](char32_t c) {
        fits = fits && c <= 0xff;
        bytes += static_cast<char>(c);
    });
    return fits ? std::optional(bytes) : std::nullopt;
}

// Simple case folding of the Latin-1 letters, as Unicode folds them one to
// one: A-Z and À-Þ (but ×) to their small forms.
const std::array<unsigned char, 256>& foldTable()
{
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const bool capital = (b >= 'A' && b <= 'Z') || (b >= 0xc0 && b <= 0xde && b != 0xd7);
            t[static_cast<std::size_t>(b)] = static_cast<unsigned char>(capital ? b + 0x20 : b);
        }
        return t;
    }();
    return table;
}

unsigned char fold(char c)
{
    return foldTable()[static_cast<unsigned char>(c)];
}

struct FoldedHash {
    std::size_t operator()(char c) const { return fold(c); }
};
struct FoldedEqual {
    bool operator()(char a, char b) const { return fold(a) == fold(b); }
};

class NeverMatches final : public StringMatcher {
public:
    bool matches(std::string_view) const override { return false; }
};

class Substring final : public StringMatcher {
public:
    explicit Substring(std::string needle) : needle_(std::move(needle)) {}
    bool matches(std::string_view text) const override { return text.find(needle_) != std::string_view::npos; }

private:
    std::string needle_;
};

class FoldedSubstring final : public StringMatcher {
public:
    explicit FoldedSubstring(std::string needle)
        : needle_(std::move(needle)), searcher_(needle_.begin(), needle_.end(), FoldedHash{}, FoldedEqual{})
    {
    }
    bool matches(std::string_view text) const override
    {
        return std::search(text.begin(), text.end(), searcher_) != text.end();
    }

private:
    std::string needle_;
    std::boyer_moore_horspool_searcher<std::string::const_iterator, FoldedHash, FoldedEqual> searcher_;
};

// The pattern is read as typed, in UTF-8, so any character may stand in it;
// a text with bytes above 0x7f is matched as the UTF-8 of its Latin-1
// characters (ASCII is the same in both).
class Pattern final : public StringMatcher {
public:
    explicit Pattern(std::unique_ptr<RE2> re) : re_(std::move(re)) {}
    bool matches(std::string_view text) const override
    {
        if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            return RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), *re_);
        utf8_.clear();
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x80) {
                utf8_ += c;
            } else {
                utf8_ += static_cast<char>(0xc0 | (byte >> 6));
                utf8_ += static_cast<char>(0x80 | (byte & 0x3f));
            }
        }
        return RE2::PartialMatch(re2::StringPiece(utf8_.data(), utf8_.size()), *re_);
    }

private:
    std::unique_ptr<RE2> re_;
    mutable std::string utf8_;  // one matcher serves one thread
};

std::unique_ptr<RE2> compile(const StringsFilter& filter)
{
    RE2::Options options;
    options.set_case_sensitive(filter.caseSensitive);
    options.set_never_capture(true);
    options.set_log_errors(false);
    return std::make_unique<RE2>(filter.text, options);
}

class Utf8Pattern final : public StringMatcher {
public:
    explicit Utf8Pattern(std::unique_ptr<RE2> re) : re_(std::move(re)) {}
    bool matches(std::string_view text) const override
    {
        return RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), *re_);
    }

private:
    std::unique_ptr<RE2> re_;
};

}  // namespace

std::unique_ptr<StringMatcher> StringMatcher::make(const StringsFilter& filter, std::string* error)
{
    if (filter.regex) {
        std::unique_ptr<RE2> re = compile(filter);
        if (!re->ok()) {
            if (error)
                *error = re->error();
            return nullptr;
        }
        return std::make_unique<Pattern>(std::move(re));
    }
    std::optional<std::string> needle = latin1Bytes(filter.text);
    if (!needle)
        return std::make_unique<NeverMatches>();
    if (filter.caseSensitive)
        return std::make_unique<Substring>(std::move(*needle));
    return std::make_unique<FoldedSubstring>(std::move(*needle));
}

std::unique_ptr<StringMatcher> StringMatcher::makeForUtf8(const StringsFilter& filter)
{
    if (!filter.regex && filter.caseSensitive)
        return std::make_unique<Substring>(filter.text);
    // Folding every script's letters is RE2's work: the typed text as a
    // pattern that matches itself.
    StringsFilter pattern = filter;
    if (!filter.regex)
        pattern.text = RE2::QuoteMeta(filter.text);
    std::unique_ptr<RE2> re = compile(pattern);
    if (!re->ok())
        return nullptr;
    return std::make_unique<Utf8Pattern>(std::move(re));
}

std::optional<std::string> filterError(const StringsFilter& filter)
{
    if (!filter.regex || filter.text.empty())
        return std::nullopt;
    std::string error;
    if (StringMatcher::make(filter, &error))
        return std::nullopt;
    return error;
}

}  // namespace quarrow::core
