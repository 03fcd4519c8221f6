#include "cli/exit_status.h"
#include "cli/find_command.h"

#include "base/messages.h"
#include "cli/cli_files.h"
#include "cli/find_printer.h"
#include "cli/output_troubles.h"
#include "find/find_histogram.h"
#include "find/find_kinds.h"
#include "find/find_scan.h"
#include "find/finder.h"
#include "io/buffered_writer.h"
#include "io/byte_source.h"
#include "places/placing_string_sink.h"
#include "cli/image_input.h"
#include "cli/scan_endings.h"
#include "cli/strings_command.h"
#include "session/scan_session.h"
#include "strings/strings_scan.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

namespace quarrow::cli {
namespace {

struct FindSettings {
    KindSet kinds;
    // The finders read what GNU strings reads (tab and bytes 32 to 126), in
    // every encoding unless -e narrows it.
    StringsOptions strings{.minLength = 4, .single = true, .utf16le = true, .utf16be = true, .printable = true};
    StringsFormat format = StringsFormat::Text;
    std::optional<OffsetRadix> radix;
    bool histogram = false;
};

// Reads the option texts; throws UsageError naming the first bad one.
FindSettings readSettings(const CliOptions& cli)
{
    FindSettings s;
    try {
        s.kinds = kindsNamed(*cli.findText);
    } catch (const std::invalid_argument& e) {
        throw UsageError("'" + std::string(e.what()) + "' is not a kind to find; --find=help lists them");
    }
    if (cli.minLengthText) {
        const std::string& text = *cli.minLengthText;
        int value = 0;
        const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || fault != std::errc() || end != text.data() + text.size() || value < 1)
            throw UsageError("'" + text + "' is not a valid minimum length (a whole number from 1)");
        s.strings.minLength = value;
    }
    if (cli.encodingText) {
        const std::string& e = *cli.encodingText;
        if (e != "s" && e != "l" && e != "b" && e != "all")
            throw UsageError("'" + e + "' is not an encoding: s, l, b or all");
    }
    // As in the strings mode: --charset reads its runs instead of s, l and b
    // unless -e asks for them, and -U turns the single-byte runs into GNU's
    // 8-bit ones unless -e all keeps the UTF-16 runs too.
    std::string e = cli.encodingText.value_or(cli.charsetTexts.empty() ? "all" : "none");
    if (cli.unicodeText) {
        s.strings.utf8 = utf8SequencesOf(*cli.unicodeText);
        if (s.strings.utf8 != StringsOptions::Utf8Sequences::Off && e != "all")
            e.assign(1, 'S');
    }
    s.strings.single = e == "s" || e == "all";
    s.strings.eightBit = e == "S";
    s.strings.utf16le = e == "l" || e == "all";
    s.strings.utf16be = e == "b" || e == "all";
    readCharsetOptions(cli, s.strings);
    leaveOutRunsWithoutFinds(s.strings, s.kinds);
    s.radix = cli.offsetRadix;
    if (cli.formatText) {
        const std::string& f = *cli.formatText;
        if (f == "text")
            s.format = StringsFormat::Text;
        else if (f == "csv")
            s.format = StringsFormat::Csv;
        else if (f == "json")
            s.format = StringsFormat::Json;
        else
            throw UsageError("'" + f + "' is not a format: text, csv or json");
    }
    s.histogram = cli.histogram;
    return s;
}

}  // namespace

int runFind(const CliOptions& cli)
{
    if (*cli.findText == "help") {
        std::fputs(findKindsHelp().c_str(), stdout);
        return kExitOk;
    }
    FindSettings settings;
    try {
        settings = readSettings(cli);
    } catch (const UsageError& e) {
        report(e.what());
        std::fputs("Try 'quarrow-scan --help'.\n", stderr);
        return kExitUsage;
    }

    std::unique_ptr<ByteSource> input;
    std::optional<ImageMap> map;  // --map-files
    int outputFd = -1;
    try {
        // The input first, so a missing input never truncates the output file.
        input = openScanInput(cli, map);
        outputFd = openOutput(cli.outputPath);
    } catch (const Error& e) {
        report(e.what());
        return kExitFailed;
    }

    // -z: the strings of the decoded bytes, each placed where its stream
    // starts in the file, and the finds in them too.
    ScanSession session(*input, sessionSettings(cli));
    reportNotesAsTheyCome(session);

    BufferedWriter out(outputFd, onOutputTrouble);
    int status = kExitOk;
    std::optional<Finder> finder;
    std::optional<FindPrinter> printer;
    CliHistogram histogram;
    std::optional<HistogramFiles> histogramFiles;  // --histogram with --map-files
    std::optional<FindScan> scan;
    // The strings still gathered are looked at, and the histogram written,
    // at the end of the scan and where it ran out of memory alike.
    auto writeFound = [&] {
        if (!scan)
            return;
        scan->finish();
        if (settings.histogram) {
            writeHistogram(out, histogram, settings.kinds, settings.format,
                           histogramFiles ? &*histogramFiles : nullptr);
            for (const KindDefinition* definition : kindDefinitions()) {
                if (const std::uint64_t lost = histogram.notKept(definition->kind); lost != 0)
                    report("note: the histogram of " + std::string(definition->name) + " leaves out " +
                           std::to_string(lost) + " finds of values seen after its memory was full");
            }
        }
    };
    try {
        try {
            const bool inflating = session.looksInside();
            finder.emplace(settings.kinds);
            if (!settings.histogram)
                printer.emplace(out, settings.format, settings.radix, inflating, map ? &map->places : nullptr);
            if (settings.histogram && map)
                histogramFiles.emplace(histogram, map->places);
            FindSink& finds = printer          ? static_cast<FindSink&>(*printer)
                              : histogramFiles ? static_cast<FindSink&>(*histogramFiles)
                                               : histogram;
            scan.emplace(*finder, finds, settings.strings);
            // --map-files: a string, and so a find, belongs to one file.
            std::optional<PlacingStringSink> inFiles;
            if (map)
                inFiles.emplace(*scan, map->places, settings.strings.minLength);
            StringSink& sink = inFiles ? static_cast<StringSink&>(*inFiles) : *scan;
            if (session.scanStrings(settings.strings, sink) == StringsEnd::Cancelled)
                status = kExitInterrupted;
            writeFound();
            reportNoteCounts(session);
        } catch (const Error& e) {
            return endWithFailure(out, outputFd, e.what());
        } catch (const std::bad_alloc&) {
            try {
                writeFound();
            } catch (const std::bad_alloc&) {
                // Too little memory even for that: what was written stays.
            }
            return endOutOfMemory(out, outputFd, session.noteCounts());
        }
        out.flush();
        closeOutput(outputFd);
    } catch (const Error& e) {
        report(e.what());
        return kExitFailed;
    }
    return status;
}

}  // namespace quarrow::cli
