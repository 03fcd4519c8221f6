#pragma once
// The public suffix list as libpsl builds it in (Debian's libpsl ships the
// list of its release): is a label a top-level domain, is a name nothing but
// a public suffix ("co.uk"). Only the ICANN section counts, without the
// implicit "*" rule, so an unknown top-level domain is not one.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

struct psl_ctx_st;

namespace quarrow {

class PublicSuffixes {
public:
    PublicSuffixes();

    // `label` in lower case, without dots.
    bool isTopLevelDomain(std::string_view label);
    // Whether `name` (lower case) ends in a public suffix of two labels
    // ("co.za"): a few countries register names only below their own.
    bool endsInSecondLevelSuffix(std::string_view name) const;
    // `name` in lower case.
    bool isPublicSuffix(std::string_view name) const;

private:
    const psl_ctx_st* psl_;
    // Answers so far; junk labels are not remembered past a few thousand, so
    // hostile input cannot grow it.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, bool, Hash, std::equal_to<>> topLevel_;
};

}  // namespace quarrow
