/*
 * Answers public-suffix questions from libpsl's built-in list, counting only its ICANN rules and
 * leaving out the implicit "*" rule. isTopLevelDomain keeps its answers per label in a bounded
 * map; the other two ask libpsl on every call.
 */
#include "find/public_suffixes.h"

#include <libpsl.h>

namespace quarrow {
namespace {

// Once the map holds this many labels, new labels are still answered but no longer stored.
constexpr std::size_t kRememberedLabels = 4096;
constexpr int kIcannOnly = PSL_TYPE_ICANN | PSL_TYPE_NO_STAR_RULE;

}  // namespace

PublicSuffixes::PublicSuffixes() : psl_(psl_builtin()) {}

bool PublicSuffixes::isTopLevelDomain(std::string_view label)
{
    if (!psl_ || label.empty())
        return false;
    if (const auto known = topLevel_.find(label); known != topLevel_.end())
        return known->second;
    // libpsl takes a NUL-terminated string, which a string_view does not promise, so the label is
    // copied; the copy is then moved in as the map's key.
    std::string key(label);
    const bool answer = psl_is_public_suffix2(psl_, key.c_str(), kIcannOnly) != 0;
    if (topLevel_.size() < kRememberedLabels)
        topLevel_.emplace(std::move(key), answer);
    return answer;
}

bool PublicSuffixes::endsInSecondLevelSuffix(std::string_view name) const
{
    const std::size_t last = name.rfind('.');
    // With no dot there is no second label, and a leading dot (".uk") leaves none before it. For
    // "a.co.za", last is 4 and before is 1, so "co.za" is asked; for "co.za", before is npos and
    // the whole name is asked.
    if (last == std::string_view::npos || last == 0)
        return false;
    const std::size_t before = name.rfind('.', last - 1);
    return isPublicSuffix(name.substr(before == std::string_view::npos ? 0 : before + 1));
}

bool PublicSuffixes::isPublicSuffix(std::string_view name) const
{
    if (!psl_)
        return false;
    const std::string key(name);
    return psl_is_public_suffix2(psl_, key.c_str(), kIcannOnly) != 0;
}

}  // namespace quarrow
