#include "find/domain_name.h"

#include "find/char_classes.h"
#include "find/find_context.h"

#include <algorithm>
#include <array>

namespace quarrow {
namespace {

using detail::isAlnum;
using detail::isAlpha;
using detail::isDigit;
using detail::isLower;
using detail::isUpper;
using detail::lowered;

constexpr std::size_t kMaxName = 253;
constexpr std::size_t kMaxLabel = 63;

bool labelIsValid(std::string_view label)
{
    if (label.empty() || label.size() > kMaxLabel || label.front() == '-' || label.back() == '-')
        return false;
    return std::all_of(label.begin(), label.end(), [](char c) { return isAlnum(c) || c == '-'; });
}

// Letters, or an internationalized name's ASCII form.
bool topLevelShape(std::string_view label)
{
    if (label.starts_with("xn--") || label.starts_with("XN--"))
        return label.size() > 4;
    return label.size() >= 2 && std::all_of(label.begin(), label.end(), [](char c) { return isAlpha(c); });
}

bool contains(std::initializer_list<std::string_view> words, std::string_view word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Top-level domains a two-label name may end in on its own in free text: the
// old generic ones, and two-letter country codes that are not also file
// extensions or words programs use as names (libc.so, setup.py, java.io,
// Makefile.am, this.is).
bool plainTopLevel(std::string_view tld)
{
    if (contains({"com", "net", "org", "edu", "gov", "mil", "int", "info", "biz"}, tld))
        return true;
    if (tld.size() != 2)
        return false;
    return !contains({"ac", "ai", "am", "as", "bz", "cc", "cf", "do", "gs", "id", "in", "io", "is", "it", "la",
                      "md", "mk", "ml", "mm", "mo", "ms", "no", "pl", "pm", "ps", "py", "rs", "sh", "so", "st",
                      "tk", "to", "ws"},
                     tld);
}

// A label that is a file's extension, before the top-level domain, marks a
// file name ("foo.tar.gz", "config.xml.in").
bool fileExtension(std::string_view label)
{
    return contains({"a",    "am",   "asp",  "aspx", "bak",  "bin",  "bmp",   "c",    "cc",   "cfg",  "class",
                     "cmake", "conf", "config", "cpp", "css", "cxx",  "dat",   "db",   "desktop", "dll", "doc",
                     "docx", "exe",  "gif",  "go",   "gz",   "h",    "hpp",   "htm",  "html", "ico",  "in",
                     "ini",  "jar",  "java", "jpeg", "jpg",  "js",   "json",  "lib",  "log",  "m4",   "md",
                     "mk",   "mo",   "mp3",  "mp4",  "o",    "old",  "orig",  "pc",   "pdf",  "php",  "pl",
                     "pm",   "png",  "po",   "py",   "qm",   "qrc",  "rb",    "rc",   "rs",   "service", "sh",
                     "so",   "socket", "sql", "svg", "tar",  "target", "timer", "tmp", "toml", "ts",  "txt",
                     "ui",   "xml",  "xz",   "yaml", "yml",  "zip"},
                    label);
}

}  // namespace

int labelCount(std::string_view name)
{
    return name.empty() ? 0 : static_cast<int>(std::count(name.begin(), name.end(), '.')) + 1;
}

bool isDomainName(std::string_view name, HostSetting setting, FindContext& context)
{
    context.work += name.size();
    if (name.size() < 4 || name.size() > kMaxName)
        return false;
    std::array<std::string_view, 128> labels;
    std::size_t count = 0;
    for (std::size_t start = 0;;) {
        const std::size_t dot = name.find('.', start);
        const std::string_view label = name.substr(start, dot == std::string_view::npos ? name.npos : dot - start);
        if (!labelIsValid(label) || count == labels.size())
            return false;
        labels[count++] = label;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    if (count < 2 || !topLevelShape(labels[count - 1]))
        return false;

    std::array<char, kMaxName> lowerBuffer;
    std::transform(name.begin(), name.end(), lowerBuffer.begin(), lowered);
    const std::string_view lower(lowerBuffer.data(), name.size());
    const std::string_view tld = lower.substr(lower.size() - labels[count - 1].size());
    if (!context.suffixes.isTopLevelDomain(tld) || context.suffixes.isPublicSuffix(lower))
        return false;
    if (setting == HostSetting::Marked)
        return true;

    // Free text. Program words come in mixed case ("System.IO", "QFile.Open")
    // where host names are written in lower case, or, rarely, all upper.
    const std::string_view rawTld = labels[count - 1];
    const bool tldHasUpper = std::any_of(rawTld.begin(), rawTld.end(), isUpper);
    if (tldHasUpper && std::any_of(name.begin(), name.end(), isLower))
        return false;
    // Reversed names ("org.gnome.desktop.app", "com.example.service") are
    // identifiers, not hosts.
    const std::string_view first = lower.substr(0, labels[0].size());
    if (count >= 3 && contains({"com", "org", "net", "edu", "gov"}, first))
        return false;
    // "report.pdf.zip", "config.xml.in".
    const std::string_view beforeTld = lower.substr(lower.size() - tld.size() - 1 - labels[count - 2].size(),
                                                    labels[count - 2].size());
    if (fileExtension(beforeTld))
        return false;
    if (!plainTopLevel(tld)) {
        // New and ambiguous top-level domains ("this.name", "ctx.save",
        // "libc.so") need a third label ("www.example.app"), and no label of
        // a single character ("config.h.in").
        if (count < 3)
            return false;
        for (std::size_t i = 0; i < count; ++i) {
            if (labels[i].size() < 2)
                return false;
        }
    }
    // A name of digits and one top-level domain is a number with a suffix.
    if (std::all_of(labels.begin(), labels.begin() + static_cast<std::ptrdiff_t>(count) - 1,
                    [](std::string_view label) { return std::all_of(label.begin(), label.end(), isDigit); }))
        return false;
    return true;
}

}  // namespace quarrow
