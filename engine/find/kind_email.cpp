// email: local@domain in the shape of RFC 5321 (a dot-string of at most 64
// characters; the letters, digits and ". _ % + -" addresses use in practice),
// the domain a name under a real top-level domain.
#include "find/char_classes.h"
#include "find/domain_name.h"
#include "find/find_context.h"
#include "find/find_kinds.h"

namespace quarrow {
namespace {

using detail::isAlnum;

constexpr std::size_t kMaxLocal = 64;
constexpr std::size_t kMaxDomain = 253;

bool localChar(char c) { return isAlnum(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-'; }
bool domainChar(char c) { return isAlnum(c) || c == '.' || c == '-'; }

void findEmail(std::string_view text, FindContext& context, std::vector<TextMatch>& out)
{
    context.work += text.size();
    std::size_t taken = 0;  // finds do not overlap
    for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) {
        if (at < taken || at == 0)
            continue;
        std::size_t begin = at;
        while (begin > taken && at - begin <= kMaxLocal && localChar(text[begin - 1]))
            --begin;
        std::size_t end = at + 1;
        while (end < text.size() && end - at <= kMaxDomain + 1 && domainChar(text[end]))
            ++end;
        context.work += end - begin;
        // A local part or domain longer than allowed is something else.
        if (at - begin > kMaxLocal || (begin > taken && localChar(text[begin - 1])) || end - at > kMaxDomain + 1)
            continue;
        while (begin < at && text[begin] == '.')
            ++begin;
        while (end > at + 1 && (text[end - 1] == '.' || text[end - 1] == '-'))
            --end;
        const std::string_view local = text.substr(begin, at - begin);
        const std::string_view domain = text.substr(at + 1, end - at - 1);
        if (local.empty() || local.back() == '.' || local.find("..") != std::string_view::npos)
            continue;
        if (end < text.size() && (text[end] == '@' || text[end] == '_'))
            continue;
        // "Jjlq@a.gI": a top-level domain in mixed case is not one.
        if (!detail::singleCase(domain.substr(domain.rfind('.') + 1)) ||
            !isDomainName(domain, HostSetting::Marked, context))
            continue;
        out.push_back({FindKind::Email, begin, end, std::string(text.substr(begin, end - begin)), {}});
        taken = end;
    }
}

constexpr Trigger kTriggers[] = {{"@[A-Za-z0-9][A-Za-z0-9-]*\\.[A-Za-z0-9]", false, {}, TriggerPass::Names}};

}  // namespace

extern const KindDefinition kEmailKind;
const KindDefinition kEmailKind{FindKind::Email, "email",
                                "e-mail addresses: local@domain with a known top-level domain", kTriggers,
                                findEmail, "@"};

}  // namespace quarrow
