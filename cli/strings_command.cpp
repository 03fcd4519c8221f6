#include "cli/strings_command.h"

#include "io/byte_source.h"
#include "base/messages.h"
#include "io/buffered_writer.h"
#include "cli/cli_files.h"
#include "session/origin_sinks.h"
#include "cli/output_troubles.h"
#include "session/scan_input.h"
#include "cli/stdin_source.h"
#include "cli/strings_printer.h"
#include "strings/strings_scan.h"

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

}  // namespace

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
    int outputFd = -1;
    try {
        // The input first, so a missing input never truncates the output file.
        input = openInput(cli.inputPath);
        outputFd = openOutput(cli.outputPath);
    } catch (const Error& e) {
        report(e.what());
        return kExitFailed;
    }

    // -z: the strings of the inflated bytes, each placed where its stream
    // starts in the file.
    std::optional<InflateSettings> inflate;
    if (cli.inflate) {
        inflate.emplace();
        inflate->factor = cli.inflateFactor.value_or(inflate->factor);
    }
    ScanInput scanInput(*input, inflate);

    BufferedWriter out(outputFd, onOutputTrouble);
    int status = kExitOk;
    try {
        try {
            const bool inflating = scanInput.inflating() != nullptr;
            StringsPrinter printer(out, settings.format, settings.radix, inflating);
            OriginStringSink placed(printer, scanInput.origins());
            StringSink& sink = inflating ? static_cast<StringSink&>(placed) : printer;
            if (scanStrings(scanInput.bytes(), settings.options, sink) == StringsEnd::Cancelled)
                status = kExitInterrupted;
            for (const std::string& note : scanInput.notes())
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
