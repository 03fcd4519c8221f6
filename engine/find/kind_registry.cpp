// registry: Windows registry keys under a root key, written in full
// (HKEY_LOCAL_MACHINE\SOFTWARE\...), short (HKLM\..., HKCU:\... as PowerShell
// writes it) or as the kernel names them (\REGISTRY\MACHINE\...). A full root
// name counts on its own; a short one needs a key after it.
#include "find/char_classes.h"
#include "find/find_context.h"
#include "find/find_kinds.h"
#include "find/windows_names.h"

#include <algorithm>

namespace quarrow {
namespace {

using detail::isWordChar;
using detail::lowered;

constexpr std::size_t kMaxKey = 4096;

struct Root {
    // Names are compared without regard to case, through lowered on both sides, so "hklm\..."
    // matches as well.
    std::string_view name;  // in upper case
    bool standsAlone;
};

// The roots are tried in this order and the first that matches wins; the check in findRegistry
// then requires the root to end a word, so "HKLMX" gives nothing.
constexpr Root kRoots[] = {
    {"HKEY_LOCAL_MACHINE", true}, {"HKEY_CURRENT_USER", true},    {"HKEY_CLASSES_ROOT", true},
    {"HKEY_USERS", true},         {"HKEY_CURRENT_CONFIG", true},  {"HKEY_PERFORMANCE_DATA", true},
    {"HKEY_DYN_DATA", true},      {"HKLM", false},                {"HKCU", false},
    {"HKCR", false},              {"HKCC", false},                {"HKU", false},
    {"\\REGISTRY\\MACHINE", false}, {"\\REGISTRY\\USER", false},
};

bool startsWithCaseless(std::string_view text, std::size_t at, std::string_view upper)
{
    // Here at is always below text.size(), so the subtraction cannot wrap.
    if (text.size() - at < upper.size())
        return false;
    for (std::size_t i = 0; i < upper.size(); ++i) {
        if (lowered(text[at + i]) != lowered(upper[i]))
            return false;
    }
    return true;
}

void findRegistry(std::string_view text, FindContext& context, std::vector<TextMatch>& out)
{
    context.work += text.size();
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        // Only an 'H', 'h' or '\' that starts a word is tried against the roots.
        const bool candidate = (c == 'H' || c == 'h' || c == '\\') && (i == 0 || !isWordChar(text[i - 1]));
        const Root* root = nullptr;
        if (candidate) {
            for (const Root& r : kRoots) {
                if (startsWithCaseless(text, i, r.name)) {
                    root = &r;
                    break;
                }
            }
        }
        std::size_t rootEnd = root ? i + root->name.size() : 0;
        if (!root || (rootEnd < text.size() && isWordChar(text[rootEnd]))) {
            ++i;
            continue;
        }
        std::size_t keys = rootEnd;
        // One ':' after the root is allowed, as in "HKCU:\Software".
        if (keys < text.size() && text[keys] == ':')
            ++keys;
        std::size_t end = 0;
        // windowsNamesEnd scans at most kMaxKey characters from the root's start; the code below
        // treats a result of 0 as no key.
        if (keys < text.size() && text[keys] == '\\')
            end = detail::windowsNamesEnd(text, keys, std::min(text.size(), i + kMaxKey), 1, false, true, context);
        // With no key after it, a full name such as "HKEY_USERS" is still a match, while "HKLM"
        // alone is not.
        if (end == 0 && root->standsAlone)
            end = rootEnd;
        if (end == 0) {
            ++i;
            continue;
        }
        out.push_back({FindKind::Registry, i, end, std::string(text.substr(i, end - i)), {}});
        // Matches do not overlap: the scan goes on past the end of this key.
        i = end;
    }
}

constexpr Trigger kTriggers[] = {
    {"HKEY_[A-Z_]{4}", true},
    {"HK(LM|CU|CR|CC|U):?\\\\", true},
    {"\\\\REGISTRY\\\\(MACHINE|USER)", true},
};

}  // namespace

extern const KindDefinition kRegistryKind;
const KindDefinition kRegistryKind{FindKind::Registry, "registry",
                                   "Windows registry keys: HKEY_..., HKLM\\..., \\REGISTRY\\MACHINE\\...",
                                   kTriggers, findRegistry, "_\\"};

}  // namespace quarrow
