// domain: host names standing in the text on their own or inside URLs and
// e-mail addresses, whose last label is a top-level domain of the public
// suffix list. In free text the stricter rules of domain_name.cpp keep
// program words out, and a name after a dot only counts in a wildcard
// ("*.example.de") or under an old generic top-level domain (".google.com"):
// ".data.rel.ro", ".note.gnu.property" and Go's "type..eq.github.com" are a
// program's own names.
#include "find/char_classes.h"
#include "find/domain_name.h"
#include "find/find_context.h"
#include "find/find_kinds.h"

#include <algorithm>

namespace quarrow {
namespace {

using detail::isAlnum;

bool inToken(char c) { return isAlnum(c) || c == '.' || c == '-' || c == '_'; }

bool genericTopLevel(std::string_view name)
{
    const std::string_view tld = name.substr(name.rfind('.') + 1);
    return std::any_of(kFreeTopLevels, kFreeTopLevels + 9, [tld](std::string_view generic) {
        return tld.size() == generic.size() &&
               std::equal(tld.begin(), tld.end(), generic.begin(),
                          [](char a, char b) { return detail::lowered(a) == b; });
    });
}

// May a name that follows a dot count? `before` is what stands before the dot.
bool afterDotCounts(std::string_view text, std::size_t dot, std::string_view name)
{
    if (dot > 0 && text[dot - 1] == '*')
        return true;
    const bool wordStart = dot == 0 || text[dot - 1] == ' ' || text[dot - 1] == '\t' || text[dot - 1] == '"' ||
                           text[dot - 1] == '\'' || text[dot - 1] == '=' || text[dot - 1] == ',';
    return wordStart && genericTopLevel(name);
}

void findDomain(std::string_view text, FindContext& context, std::vector<TextMatch>& out)
{
    context.work += text.size();
    for (std::size_t i = 0; i < text.size();) {
        if (!inToken(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && inToken(text[end]))
            ++end;
        const std::size_t tokenEnd = end;
        std::size_t begin = i;
        // "*.example.com", "example.com." and "--example.com" hold a name.
        while (begin < end && (text[begin] == '.' || text[begin] == '-'))
            ++begin;
        while (end > begin && (text[end - 1] == '.' || text[end - 1] == '-'))
            --end;
        const std::string_view token = text.substr(begin, end - begin);
        const std::string_view lead = text.substr(i, begin - i);
        const std::size_t leadDots = static_cast<std::size_t>(std::count(lead.begin(), lead.end(), '.'));
        // An underscore marks an identifier; a name after "://", "@" or
        // "www." is marked as one.
        if (token.find('_') == std::string_view::npos && token.find('.') != std::string_view::npos &&
            leadDots <= 1) {
            const bool marked = (begin >= 1 && text[begin - 1] == '@') ||
                                (begin >= 3 && text.substr(begin - 3, 3) == "://") ||
                                (token.starts_with("www.") && labelCount(token) >= 3);
            if (isDomainName(token, marked ? HostSetting::Marked : HostSetting::Free, context) &&
                (leadDots == 0 || afterDotCounts(text, i, token)))
                out.push_back({FindKind::Domain, begin, end, std::string(token), {}});
        }
        i = tokenEnd;
    }
}

// Every name the kind takes holds one of these: a marked name, a "www." one,
// or one ending its word in a top-level domain free text allows
// (kFreeTopLevels and kFreeTopLevelsThreeLabels, which the tests hold these
// to). Case is left to the code: Hyperscan is much slower with the lists
// in two cases than with one list matched in any case, and slower again with
// a class before the dot.
constexpr Trigger kTriggers[] = {
    {"(://|@)[A-Za-z0-9][A-Za-z0-9-]*\\.", false, {}, TriggerPass::Names},
    {"www\\.[A-Za-z0-9-]+\\.[A-Za-z0-9]", true, {}, TriggerPass::Names},
    {"\\.(com|net|org|edu|gov|mil|int|info|biz|ar|at|au|br|ca|ch|cl|cn|cz|de|dk|es|eu|fi|fr|gr|hk|"
     "hu|ie|il|jp|kr|mx|nl|nz|pt|ro|ru|se|sg|tr|tw|ua|uk|us|za|io|co|me|tv|dev|app)[^A-Za-z0-9_]",
     true, {}, TriggerPass::Alone},
};

}  // namespace

extern const KindDefinition kDomainKind;
const KindDefinition kDomainKind{FindKind::Domain, "domain",
                                 "host names whose last label is a real top-level domain (public suffix list)",
                                 kTriggers, findDomain, "."};

}  // namespace quarrow
