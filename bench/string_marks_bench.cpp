// What the strings window adds to a run besides the scan: every string's
// script and the kinds of finds it holds (the Script and Kind columns), timed
// on real files, with the store's bytes per string.
// Usage: quarrow-string-marks-bench FILE [--printable] [--charset=LABEL,...]

#include "core/string_marks.h"
#include "io/byte_source.h"
#include "stores/string_store.h"
#include "strings/strings_scan.h"
#include "text/charsets.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: quarrow-string-marks-bench FILE [--printable] [--charset=LABEL,...]\n");
        return 2;
    }
    quarrow::StringsOptions options;
    // Arguments other than --printable and --charset= are ignored.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--printable")
            options.printable = true;
        if (arg.rfind("--charset=", 0) == 0) {
            // Drops the 10 characters of "--charset=".
            std::string list = arg.substr(10);
            // at <= size lets the last item, even an empty one, be looked up. For "utf-8,koi8-r",
            // the items are "utf-8" (comma at 5) and then "koi8-r", after which at becomes size +
            // 1. Labels that charsetForLabel does not recognise are skipped.
            for (std::size_t at = 0; at <= list.size();) {
                const std::size_t comma = std::min(list.find(',', at), list.size());
                if (const quarrow::Charset* charset = quarrow::charsetForLabel(list.substr(at, comma - at)))
                    options.charsets.push_back(quarrow::charsetIndex(*charset));
                at = comma + 1;
            }
        }
    }
    quarrow::StringStore store;
    quarrow::StringStoreSink sink(store);
    const auto file = quarrow::FileSource::open(argv[1]);
    auto start = Clock::now();
    quarrow::scanStrings(*file, options, sink);
    const double scan = msSince(start);
    const std::size_t count = store.count();
    const std::uint64_t held = store.bytesHeld();

    quarrow::core::RunControl control;
    start = Clock::now();
    // Marks the strings the scan stored, timed separately from the scan.
    const auto marks = quarrow::core::markStrings(store, control);
    const double marking = msSince(start);
    std::uint64_t finds = 0, marked = 0;
    for (std::size_t k = 0; k < quarrow::kFindKindCount; ++k)
        finds += marks->finds[k];
    // Counts the strings with at least one kind bit set, against finds, which totals the finds of
    // each kind.
    for (std::size_t i = 0; i < count; ++i)
        marked += store.kinds(i) != 0;
    // Time per string is 1000 × ms / count, in microseconds; with no strings it prints 0 rather
    // than dividing by zero.
    std::printf("%s: %zu strings; scan %.0f ms; scripts and kinds %.0f ms (%.2f us a string); "
                "%llu finds in %llu strings; %zu scripts; store %.1f bytes a string, of which 7 script, charset "
                "and kinds\n",
                argv[1], count, scan, marking, count ? 1000.0 * marking / static_cast<double>(count) : 0.0,
                static_cast<unsigned long long>(finds), static_cast<unsigned long long>(marked),
                marks->scripts.size(), count ? static_cast<double>(held) / static_cast<double>(count) : 0.0);
    return 0;
}
