#include "cli/strings_command.h"

#include "base/messages.h"
#include "cli/cli_files.h"
#include "cli/output_troubles.h"
#include "cli/strings_printer.h"
#include "io/buffered_writer.h"
#include "io/byte_source.h"
#include "session/scan_session.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace quarrow::cli {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 128 + 2;

void report(std::string_view message)
{
    std::string line = "quarrow-scan: ";
    line.append(message);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

struct StringsSettings {
    StringsOptions options;
    StringsFormat format = StringsFormat::Text;
    std::optional<OffsetRadix> radix;
};

// Reads the mode's option texts; throws UsageError naming the first bad one.
StringsSettings readSettings(const CliOptions& cli)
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
    if (cli.encodingText) {
        const std::string& e = *cli.encodingText;
        if (e != "s" && e != "l" && e != "b" && e != "all")
            throw UsageError("'" + e + "' is not an encoding: s, l, b or all");
        s.options.single = e == "s" || e == "all";
        s.options.utf16le = e == "l" || e == "all";
        s.options.utf16be = e == "b" || e == "all";
    }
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
    return s;
}

}  // namespace

int runStrings(const CliOptions& cli)
{
    StringsSettings settings;
    try {
        settings = readSettings(cli);
    } catch (const UsageError& e) {
        report(e.what());
        std::fputs("Try 'quarrow-scan --help'.\n", stderr);
        return kExitUsage;
    }

    std::unique_ptr<ByteSource> input;
    int outputFd = -1;
    try {
        // The input first, so a missing input never truncates the output file.
        input = openInput(cli.inputPath);
        outputFd = openOutput(cli.outputPath);
    } catch (const Error& e) {
        report(e.what());
        return kExitFailed;
    }

    // -z: the strings of the decoded bytes, each placed where its stream
    // starts in the file.
    ScanSession session(*input, sessionSettings(cli));

    BufferedWriter out(outputFd, onOutputTrouble);
    int status = kExitOk;
    try {
        try {
            StringsPrinter printer(out, settings.format, settings.radix, session.looksInside());
            if (session.scanStrings(settings.options, printer) == StringsEnd::Cancelled)
                status = kExitInterrupted;
            for (const std::string& note : session.notes())
                report("note: " + note);
        } catch (const Error& e) {
            report(e.what());
            out.flush();
            closeOutput(outputFd);
            return kExitFailed;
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
