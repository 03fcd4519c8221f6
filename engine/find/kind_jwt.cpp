// jwt: JSON Web Tokens (RFC 7519): three base64url parts joined by dots, the
// first a JSON object naming its "alg", the second a JSON object; the third,
// the signature, may be empty (an unsecured token). The detail is the alg.
#include "find/base64_text.h"
#include "find/char_classes.h"
#include "find/find_context.h"
#include "find/find_kinds.h"

namespace quarrow {
namespace {

using detail::isBase64UrlChar;

bool inToken(char c) { return isBase64UrlChar(c) || c == '.'; }

// A JSON object, as far as its first and last characters tell.
bool jsonObject(std::string_view decoded)
{
    while (!decoded.empty() && (decoded.front() == ' ' || decoded.front() == '\n' || decoded.front() == '\r'))
        decoded.remove_prefix(1);
    while (!decoded.empty() && (decoded.back() == ' ' || decoded.back() == '\n' || decoded.back() == '\r'))
        decoded.remove_suffix(1);
    return decoded.size() >= 2 && decoded.front() == '{' && decoded.back() == '}' && looksLikeText(decoded);
}

// The value of "alg" in a header such as {"alg":"HS256","typ":"JWT"}.
std::string algorithmOf(std::string_view header)
{
    const std::size_t key = header.find("\"alg\"");
    if (key == std::string_view::npos)
        return {};
    std::size_t at = header.find(':', key + 5);
    if (at == std::string_view::npos)
        return {};
    at = header.find('"', at);
    if (at == std::string_view::npos)
        return {};
    const std::size_t close = header.find('"', at + 1);
    if (close == std::string_view::npos || close - at - 1 > 16 || close == at + 1)
        return {};
    return std::string(header.substr(at + 1, close - at - 1));
}

void findJwt(std::string_view text, FindContext& context, std::vector<TextMatch>& out)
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
        // The header begins with the encoded '{"': "eyJ", at a word's start.
        std::size_t begin = text.substr(0, end).find("eyJ", i);
        while (begin != std::string_view::npos && begin > i && detail::isAlnum(text[begin - 1]))
            begin = text.substr(0, end).find("eyJ", begin + 1);
        if (begin != std::string_view::npos) {
            const std::string_view token = text.substr(begin, end - begin);
            const std::size_t dot1 = token.find('.');
            const std::size_t dot2 = dot1 == std::string_view::npos ? dot1 : token.find('.', dot1 + 1);
            if (dot2 != std::string_view::npos && token.find('.', dot2 + 1) == std::string_view::npos &&
                dot1 >= 4 && dot2 > dot1 + 4) {
                context.work += 2 * token.size();
                std::string header;
                const bool headerOk = decodeBase64(token.substr(0, dot1), Base64Alphabet::Url, header) &&
                                      jsonObject(header);
                const std::string alg = headerOk ? algorithmOf(header) : std::string();
                if (!alg.empty() &&
                    decodeBase64(token.substr(dot1 + 1, dot2 - dot1 - 1), Base64Alphabet::Url, context.decoded) &&
                    jsonObject(context.decoded)) {
                    std::string signature;
                    if (decodeBase64(token.substr(dot2 + 1), Base64Alphabet::Url, signature))
                        out.push_back({FindKind::Jwt, begin, end, std::string(token), alg});
                }
            }
        }
        i = tokenEnd;
    }
}

constexpr Trigger kTriggers[] = {{"eyJ[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]{2}"}};

}  // namespace

extern const KindDefinition kJwtKind;
const KindDefinition kJwtKind{FindKind::Jwt, "jwt", "JSON Web Tokens: eyJ... header naming its alg, JSON payload",
                              kTriggers, findJwt, "."};

}  // namespace quarrow
