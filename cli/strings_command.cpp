#include "strings_command.h"

#include "byte_source.h"
#include "messages.h"
#include "output_writer.h"
#include "stdin_source.h"
#include "strings_printer.h"
#include "strings_scan.h"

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
    OffsetRadix radix = OffsetRadix::None;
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
    if (cli.radixText) {
        const std::string& r = *cli.radixText;
        if (r == "d")
            s.radix = OffsetRadix::Decimal;
        else if (r == "o")
            s.radix = OffsetRadix::Octal;
        else if (r == "x")
            s.radix = OffsetRadix::Hex;
        else
            throw UsageError("'" + r + "' is not a radix: d, o or x");
    }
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

std::unique_ptr<ByteSource> openInput(const std::string& path)
{
    if (path == "-")
        return std::make_unique<StdinSource>(STDIN_FILENO);
    return FileSource::open(path);
}

int openOutput(const std::optional<std::string>& path)
{
    if (!path || *path == "-")
        return STDOUT_FILENO;
    const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw Error(messages::ioMessage(errno));
    return fd;
}

void closeOutput(int fd)
{
    if (fd != STDOUT_FILENO && ::close(fd) != 0)
        throw Error(messages::ioMessage(errno));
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

    OutputWriter out(outputFd);
    int status = kExitOk;
    try {
        try {
            StringsPrinter printer(out, settings.format, settings.radix);
            if (scanStrings(*input, settings.options, printer) == StringsEnd::Cancelled)
                status = kExitInterrupted;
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
