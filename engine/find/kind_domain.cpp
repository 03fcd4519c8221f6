// domain: host names standing in the text on their own or inside URLs and
// e-mail addresses, whose last label is a top-level domain of the public
// suffix list. In free text the stricter rules of domain_name.cpp keep
// program words out.
#include "find/char_classes.h"
#include "find/domain_name.h"
#include "find/find_context.h"
#include "find/find_kinds.h"

namespace quarrow {
namespace {

using detail::isAlnum;

bool inToken(char c) { return isAlnum(c) || c == '.' || c == '-' || c == '_'; }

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
        // An underscore marks an identifier; a name after "://", "@" or
        // "www." is marked as one.
        if (token.find('_') == std::string_view::npos && token.find('.') != std::string_view::npos) {
            const bool marked = (begin >= 1 && text[begin - 1] == '@') ||
                                (begin >= 3 && text.substr(begin - 3, 3) == "://") || token.starts_with("www.");
            if (isDomainName(token, marked ? HostSetting::Marked : HostSetting::Free, context))
                out.push_back({FindKind::Domain, begin, end, std::string(token), {}});
        }
        i = tokenEnd;
    }
}

constexpr Trigger kTriggers[] = {{"[A-Za-z0-9]\\.[A-Za-z][A-Za-z-]"}};

}  // namespace

extern const KindDefinition kDomainKind;
const KindDefinition kDomainKind{FindKind::Domain, "domain",
                                 "host names whose last label is a real top-level domain (public suffix list)",
                                 kTriggers, findDomain};

}  // namespace quarrow
