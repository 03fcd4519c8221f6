#pragma once
// Host names under a real top-level domain, shared by the url, email and
// domain kinds.

#include <string_view>

namespace quarrow {

struct FindContext;

enum class HostSetting {
    // After "://", "www." or "@": the syntax and the public suffix list decide.
    Marked,
    // Anywhere in the text, where program words such as "this.name",
    // "config.h.in", "runtime.main" or "System.IO" look like names too:
    // stricter, see domain_name.cpp.
    Free,
};

// Labels of letters, digits and inner hyphens, 1 to 63 characters, at least
// two, at most 253 characters in all; the last a top-level domain of the
// public suffix list, and the whole name not only a public suffix.
bool isDomainName(std::string_view name, HostSetting setting, FindContext& context);

// The labels of a name, counted.
int labelCount(std::string_view name);

// The top-level domains a name in free text may end in (lower case): with
// two labels or more, and with three or more. The domain kind's trigger
// lists them; every other top-level domain needs "www." in free text.
extern const std::string_view kFreeTopLevels[];
extern const std::size_t kFreeTopLevelCount;
extern const std::string_view kFreeTopLevelsThreeLabels[];
extern const std::size_t kFreeTopLevelThreeLabelCount;

}  // namespace quarrow
