#include "find/domain_name.h"

#include "find/char_classes.h"
#include "find/find_context.h"

#include <algorithm>
#include <array>
#include <span>

namespace quarrow {

// Hosts in free text end in the old generic top-level domains and in the
// country codes hosts use widely that are not also file extensions or words
// programs or prose use as names (libc.so, setup.py, java.io, Makefile.am,
// this.is, sync.mu, to.be): that keeps a program's own words out. "io", "co", "me", "tv",
// "dev" and "app" carry many hosts too, but as many names in programs, so a
// name in them needs three labels (go.opencensus.io, not java.io).
const std::string_view kFreeTopLevels[] = {
    "com", "net", "org", "edu", "gov", "mil", "int", "info", "biz", "ar", "at", "au", "br", "ca", "ch", "cl",
    "cn",  "cz",  "de",  "dk",  "es",  "eu",  "fi",  "fr",   "gr",  "hk", "hu", "ie", "il", "jp", "kr", "mx", "nl",
    "nz",  "pt",  "ro",  "ru",  "se",  "sg",  "tr",  "tw",   "ua",  "uk", "us", "za",
};
const std::size_t kFreeTopLevelCount = std::size(kFreeTopLevels);
const std::string_view kFreeTopLevelsThreeLabels[] = {"io", "co", "me", "tv", "dev", "app"};
const std::size_t kFreeTopLevelThreeLabelCount = std::size(kFreeTopLevelsThreeLabels);

namespace {

using detail::isAlnum;
using detail::isAlpha;
using detail::isDigit;
using detail::isLower;
using detail::isUpper;
using detail::lowered;

constexpr std::size_t kMaxName = 253;
constexpr std::size_t kMaxLabel = 63;

bool among(std::span<const std::string_view> words, std::string_view word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

// A label that is a file's extension, before the top-level domain, marks a
// file name ("report.pdf.zip", "config.xml.in").
bool fileExtension(std::string_view label)
{
    static constexpr std::string_view kExtensions[] = {
        "a",    "am",   "asp",  "aspx", "bak",   "bin",  "bmp",  "c",      "cc",      "cfg",  "class", "cmake",
        "conf", "config", "cpp", "css", "cxx",   "dat",  "db",   "desktop", "dll",    "doc",  "docx",  "exe",
        "gif",  "go",   "gz",   "h",    "hpp",   "htm",  "html", "ico",    "in",      "ini",  "jar",   "java",
        "jpeg", "jpg",  "js",   "json", "lib",   "log",  "m4",   "md",     "mk",      "mo",   "mp3",   "mp4",
        "o",    "old",  "orig", "pc",   "pdf",   "php",  "pl",   "pm",     "png",     "po",   "py",    "qm",
        "qrc",  "rb",   "rc",   "rs",   "service", "sh", "so",   "socket", "sql",     "svg",  "tar",   "target",
        "timer", "tmp", "toml", "ts",   "txt",   "ui",   "xml",  "xz",     "yaml",    "yml",  "zip"};
    return among(kExtensions, label);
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
    // The top-level domain first: most names that are not hosts fail there.
    const std::size_t lastDot = name.rfind('.');
    if (lastDot == std::string_view::npos || lastDot == 0)
        return false;
    const std::string_view rawTld = name.substr(lastDot + 1);
    const bool idn = rawTld.size() > 4 && lowered(rawTld[0]) == 'x' && lowered(rawTld[1]) == 'n' && rawTld[2] == '-' &&
                     rawTld[3] == '-';
    if (rawTld.size() < 2 || rawTld.size() > kMaxLabel ||
        (!idn && !std::all_of(rawTld.begin(), rawTld.end(), [](char c) { return isAlpha(c); })))
        return false;
    std::array<char, kMaxName> lowerBuffer;
    std::transform(name.begin(), name.end(), lowerBuffer.begin(), lowered);
    const std::string_view lower(lowerBuffer.data(), name.size());
    const std::string_view tld = lower.substr(lastDot + 1);
    if (!context.suffixes.isTopLevelDomain(tld) &&
        !(tld.size() == 2 && lastDot > 0 && context.suffixes.endsInSecondLevelSuffix(lower)))
        return false;

    // Every label: 1 to 63 letters, digits and inner hyphens.
    int labels = 0;
    std::size_t shortest = kMaxLabel;
    std::string_view first, beforeTld;
    bool allDigits = true;  // every label but the last
    for (std::size_t start = 0; start <= lastDot;) {
        const std::size_t dot = lower.find('.', start);
        const std::string_view label = lower.substr(start, dot - start);
        if (label.empty() || label.size() > kMaxLabel || label.front() == '-' || label.back() == '-' ||
            !std::all_of(label.begin(), label.end(), [](char c) { return isAlnum(c) || c == '-'; }))
            return false;
        if (labels++ == 0)
            first = label;
        beforeTld = label;
        shortest = std::min(shortest, label.size());
        allDigits = allDigits && std::all_of(label.begin(), label.end(), isDigit);
        start = dot + 1;
    }
    ++labels;
    if (!std::all_of(tld.begin(), tld.end(), [](char c) { return isAlnum(c) || c == '-'; }))
        return false;
    if (context.suffixes.isPublicSuffix(lower))
        return false;
    if (setting == HostSetting::Marked)
        return true;

    // Free text. Program words come in mixed case ("System.IO",
    // "QFile.Open") where host names are written in lower case, or, rarely,
    // all upper.
    if (std::any_of(rawTld.begin(), rawTld.end(), isUpper) && std::any_of(name.begin(), name.end(), isLower))
        return false;
    // Reversed names ("org.gnome.desktop", "com.example.service") are
    // identifiers, not hosts.
    if (labels >= 3 && among(std::span(kFreeTopLevels, 5), first))
        return false;
    // "report.pdf.zip", "config.xml.in"; a number and a suffix.
    if (fileExtension(beforeTld) || allDigits)
        return false;
    if (first == "www" && labels >= 3)
        return true;
    // "s.ua", "Uk.kr": two letters and a country are what random bytes make;
    // three ("err.info", "mul.ar") what program words make, except under the
    // old generic domains (gnu.org, ibm.com).
    if (labels == 2 && first.size() < 3)
        return false;
    if (labels == 2 && first.size() == 3 && !among(std::span(kFreeTopLevels, 5), tld))
        return false;
    if (among(std::span(kFreeTopLevels, kFreeTopLevelCount), tld))
        return true;
    return labels >= 3 && shortest >= 2 &&
           among(std::span(kFreeTopLevelsThreeLabels, kFreeTopLevelThreeLabelCount), tld);
}

}  // namespace quarrow
