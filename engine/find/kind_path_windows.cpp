// path-windows: drive paths ("C:\Windows\System32", "D:/data/x.bin") and UNC
// paths ("\\server\share\dir"), each starting a word. Names may hold spaces
// ("C:\Program Files\App"), but the last one ends at its first space, where
// the sentence around the path goes on.
#include "find/char_classes.h"
#include "find/find_context.h"
#include "find/find_kinds.h"
#include "find/windows_names.h"

#include <algorithm>

namespace quarrow {
namespace {

using detail::isAlnum;
using detail::isAlpha;

constexpr std::size_t kMaxPath = 4096;

bool serverChar(char c) { return isAlnum(c) || c == '.' || c == '-' || c == '_' || c == '$'; }

// A path's names begin with a letter, a digit or one of "._$%~" and hold
// three letters between them: "C:\Windows", "D:/x1/y2", not "C:/+s" or
// "Q:\H", which random bytes make a few times a MiB.
bool namesLookReal(std::string_view path)
{
    const std::size_t first = path.find_first_not_of(":\\/", path[1] == ':' ? 2 : 0);
    if (first == std::string_view::npos)
        return false;
    const char c = path[first];
    if (!(isAlnum(c) || c == '.' || c == '_' || c == '$' || c == '%' || c == '~'))
        return false;
    return std::count_if(path.begin() + static_cast<std::ptrdiff_t>(first), path.end(), isAlpha) >= 3;
}

void findPathWindows(std::string_view text, FindContext& context, std::vector<TextMatch>& out)
{
    context.work += text.size();
    for (std::size_t i = 0; i + 3 < text.size();) {
        const bool wordStart = i == 0 || (!isAlnum(text[i - 1]) && text[i - 1] != '\\' && text[i - 1] != '_');
        std::size_t end = 0;
        if (wordStart && isAlpha(text[i]) && text[i + 1] == ':' && (text[i + 2] == '\\' || text[i + 2] == '/')) {
            // C:\name... : one name at least.
            end = detail::windowsNamesEnd(text, i + 2, std::min(text.size(), i + kMaxPath), 1, true, true, context);
        } else if (wordStart && text[i] == '\\' && text[i + 1] == '\\' && serverChar(text[i + 2])) {
            // \\server\share...: the server, then one name at least.
            std::size_t server = i + 2;
            while (server < text.size() && server - i < 64 && serverChar(text[server]))
                ++server;
            context.work += server - i;
            const std::string_view name = text.substr(i + 2, server - i - 2);
            if (server < text.size() && text[server] == '\\' && name.size() >= 2 &&
                std::any_of(name.begin(), name.end(), isAlpha))
                end = detail::windowsNamesEnd(text, server, std::min(text.size(), i + kMaxPath), 1, true, false, context);
        }
        if (end == 0 || !namesLookReal(text.substr(i, end - i))) {
            ++i;
            continue;
        }
        out.push_back({FindKind::PathWindows, i, end, std::string(text.substr(i, end - i)), {}});
        i = end;
    }
}

constexpr Trigger kTriggers[] = {
    {"[^0-9A-Za-z_\\\\][A-Za-z]:[\\\\/]{1,2}[^\\x00-\\x20\\\\/:*?\"<>|]", false, {}, TriggerPass::Names},
    {"[^0-9A-Za-z_\\\\]\\\\\\\\[A-Za-z0-9._$-]+[\\\\/]{1,2}[^\\x00-\\x20\\\\/:*?\"<>|]", false, {}, TriggerPass::Names},
};

}  // namespace

extern const KindDefinition kPathWindowsKind;
const KindDefinition kPathWindowsKind{FindKind::PathWindows, "path-windows",
                                      "Windows paths: drive (C:\\...) and UNC (\\\\server\\share\\...) paths",
                                      kTriggers, findPathWindows, ":\\"};

}  // namespace quarrow
