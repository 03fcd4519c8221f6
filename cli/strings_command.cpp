#include "cli/exit_status.h"
#include "cli/scan_endings.h"
#include "cli/strings_command.h"

#include "base/messages.h"
#include "cli/cli_files.h"
#include "cli/image_input.h"
#include "cli/interrupt.h"
#include "places/placing_string_sink.h"
#include "cli/output_troubles.h"
#include "cli/strings_printer.h"
#include "io/buffered_writer.h"
#include "io/byte_source.h"
#include "session/scan_session.h"
#include "text/charsets.h"
#include "text/scripts.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <new>
#include <unistd.h>

namespace quarrow::cli {
namespace {

struct UnicodeMode {
    std::string_view name;
    char letter;
    Utf8Display display;
};

// GNU strings 2.40's -U modes; its help also names "show", which it refuses.
constexpr UnicodeMode kUnicodeModes[] = {
    {"default", 'd', Utf8Display::AsFound}, {"locale", 'l', Utf8Display::FirstByte},
    {"invalid", 'i', Utf8Display::AsFound}, {"hex", 'x', Utf8Display::Hex},
    {"escape", 'e', Utf8Display::Escape},   {"highlight", 'h', Utf8Display::Highlight},
};

const UnicodeMode& unicodeMode(const std::string& text)
{
    for (const UnicodeMode& mode : kUnicodeModes) {
        if (text == mode.name || (text.size() == 1 && text[0] == mode.letter))
            return mode;
    }
    throw UsageError("'" + text + "' is not a -U mode: default, locale, invalid, hex, escape or highlight");
}

}  // namespace

StringsOptions::Utf8Sequences utf8SequencesOf(const std::string& unicodeText)
{
    const UnicodeMode& mode = unicodeMode(unicodeText);
    if (mode.letter == 'd')
        return StringsOptions::Utf8Sequences::Off;
    return mode.letter == 'i' ? StringsOptions::Utf8Sequences::Breaks : StringsOptions::Utf8Sequences::Text;
}

void readCharsetOptions(const CliOptions& cli, StringsOptions& options)
{
    for (const std::string& label : cli.charsetTexts) {
        const Charset* charset = charsetForLabel(label);
        if (!charset)
            throw UsageError("'" + label + "' is not a charset (--charset=help lists them)");
        const std::uint8_t index = charsetIndex(*charset);
        if (std::find(options.charsets.begin(), options.charsets.end(), index) == options.charsets.end())
            options.charsets.push_back(index);
    }
    if ((!cli.scriptTexts.empty() || cli.keepNoise) && options.charsets.empty())
        throw UsageError("options --script and --keep-noise need --charset");
    for (const std::string& name : cli.scriptTexts) {
        const auto script = scriptNamed(name);
        if (!script)
            throw UsageError("'" + name + "' is not a script (a Unicode script name, such as Cyrillic or Han)");
        options.scripts.push_back(*script);
    }
    options.keepNoise = cli.keepNoise;
}

StringsSettings readStringsSettings(const CliOptions& cli)
{
    StringsSettings s;
    s.options.symbols = cli.symbols;
    s.options.printable = cli.printable;
    if (cli.minLengthText) {
        const std::string& text = *cli.minLengthText;
        int value = 0;
        const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || fault != std::errc() || end != text.data() + text.size() || value < 1)
            throw UsageError("'" + text + "' is not a valid minimum length (a whole number from 1)");
        s.options.minLength = value;
    }
    // --charset: its runs instead of the single-byte ones, unless -e asks.
    std::string e = cli.encodingText.value_or(cli.charsetTexts.empty() ? "s" : "none");
    if ((e != "s" && e != "S" && e != "l" && e != "b" && e != "L" && e != "B" && e != "all" && e != "none") ||
        (cli.encodingText && e == "none"))
        throw UsageError("'" + e + "' is not an encoding: s, S, l, b, L, B or all");
    if (cli.unicodeText) {
        const UnicodeMode& mode = unicodeMode(*cli.unicodeText);
        s.style.utf8 = mode.display;
        if (mode.letter != 'd') {
            // As in GNU strings, any other mode makes the runs single bytes
            // (-e S) whatever -e says; -e all keeps its UTF-16 runs.
            s.options.utf8 = mode.letter == 'i' ? StringsOptions::Utf8Sequences::Breaks
                                                : StringsOptions::Utf8Sequences::Text;
            if (e != "all")
                e.assign(1, 'S');  // not = "S": GCC 12 warns falsely of overlap there
            s.fields.script = true;
        }
    }
    s.options.single = e == "s" || e == "all";
    s.options.eightBit = e == "S";
    s.options.utf16le = e == "l" || e == "all";
    s.options.utf16be = e == "b" || e == "all";
    s.options.utf32le = e == "L";
    s.options.utf32be = e == "B";
    s.options.allWhitespace = cli.allWhitespace;
    readCharsetOptions(cli, s.options);
    s.fields.script = s.fields.script || !s.options.charsets.empty();
    s.style.radix = cli.offsetRadix;
    if (cli.outputSeparator)
        s.style.separator = *cli.outputSeparator;
    s.style.gnuOffsets = cli.printable;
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
    return s;
}

int runStrings(const CliOptions& cli)
{
    StringsSettings settings;
    try {
        settings = readStringsSettings(cli);
    } catch (const UsageError& e) {
        report(e.what());
        std::fputs("Try 'quarrow-scan --help'.\n", stderr);
        return kExitUsage;
    }

    std::unique_ptr<ByteSource> input;
    std::optional<BackgroundMap> map;  // --map-files
    int outputFd = -1;
    try {
        // The input first, so a missing input never truncates the output file.
        input = openScanInputMappedLater(cli, map);
        outputFd = openOutput(cli.outputPath);
    } catch (const Error& e) {
        report(e.what());
        return kExitFailed;
    }

    // -z: the strings of the decoded bytes, each placed where its stream
    // starts in the file.
    SessionSettings scanSettings = sessionSettings(cli);
    // A mapped image's scan writes several times the bytes of a plain one,
    // so reads ahead on a second thread outrun it and spend their time
    // waiting for free buffers: on the scan's own thread the same reads took
    // less CPU on a 1 GiB image (a quarter less in CSV) and no longer.
    if (map)
        scanSettings.tuning.readAhead = false;
    ScanSession session(*input, scanSettings);
    reportNotesAsTheyCome(session);

    BufferedWriter out(outputFd, onOutputTrouble);
    int status = kExitOk;
    try {
        try {
            settings.style.colours = ::isatty(outputFd) == 1;
            settings.fields.origins = session.looksInside();
            settings.fields.places = map.has_value();
            StringsPrinter printer(out, settings.format, settings.style, settings.fields);
            // --map-files: each string in the file holding it, cut at a file's
            // seams, once the walk that runs beside the scan has its map.
            std::optional<HoldingStringSink> inFiles;
            if (map)
                inFiles.emplace(*map, printer, settings.options.minLength, reportMapped);
            // The printer takes the strings even while they are held.
            StringSink& sink = printer;
            if (session.scanStrings(settings.options, sink) == StringsEnd::Cancelled) {
                status = kExitInterrupted;
                // What was found before Ctrl-C is written, unless the walk
                // was stopped too and nothing can be placed.
                try {
                    if (inFiles)
                        inFiles->finish();
                } catch (const Interrupted&) {
                }
            } else if (inFiles) {
                inFiles->finish();
            }
            reportNoteCounts(session);
        } catch (const Error& e) {
            return endWithFailure(out, outputFd, e.what());
        } catch (const std::bad_alloc&) {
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
