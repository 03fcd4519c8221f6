// quarrow-scan: the window's scan on the command line, streaming its rows.
#include "char_filter.h"
#include "cli_options.h"
#include "inflating_source.h"
#include "interrupt.h"
#include "messages.h"
#include "output_writer.h"
#include "scan.h"
#include "stdin_source.h"
#include "stream_sink.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace quarrow;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 128 + 2;     // as a shell reports SIGINT
constexpr int kExitOutputClosed = 128 + 13;  // as a shell reports SIGPIPE

void report(std::string_view message)
{
    std::string line = "quarrow-scan: ";
    line.append(message);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

std::unique_ptr<ByteSource> openInput(const std::string& path)
{
    if (path == "-")
        return std::make_unique<cli::StdinSource>(STDIN_FILENO);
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

int scan(const cli::CliOptions& options)
{
    // The numbers are read before anything is opened, MaxLines first, as the
    // window reads them.
    ScanLimits limits;
    try {
        limits = readScanLimits(options.maxLinesText, options.widthText);
    } catch (const Error& e) {
        report(e.what());
        return kExitUsage;
    }

    std::unique_ptr<ByteSource> input;
    int outputFd = -1;
    try {
        // The input first, so a missing input never truncates the output file.
        input = openInput(options.inputPath);
        outputFd = openOutput(options.outputPath);
    } catch (const Error& e) {
        report(e.what());
        return kExitFailed;
    }

    // -z: the scan reads the bytes with compressed streams inflated in place.
    std::unique_ptr<InflatingSource> inflating;
    if (options.inflate) {
        InflateSettings settings;
        settings.factor = options.inflateFactor.value_or(settings.factor);
        inflating = std::make_unique<InflatingSource>(*input, settings);
    }
    ByteSource& source = inflating ? static_cast<ByteSource&>(*inflating) : *input;
    const auto reportNotes = [&inflating] {
        if (inflating) {
            for (const std::string& note : inflating->notes())
                report("note: " + note);
        }
    };

    cli::OutputWriter out(outputFd);
    cli::StreamSink sink(out, options.crlf);
    std::int64_t lastLine = 0;
    int status = kExitOk;
    try {
        try {
            sink.removeAllRows();
            const ScanEnd end = scanSource(source, limits, CharFilter(options.symbols), sink, lastLine);
            reportNotes();
            if (end == ScanEnd::Cancelled)
                status = kExitInterrupted;
        } catch (const Error& e) {
            report(e.what());
            // Rows written before the failure stay written; a failure to
            // write them is reported as well.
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

int run(int argc, char** argv)
{
    cli::CliOptions options;
    try {
        options = cli::parseCliOptions(std::vector<std::string_view>(argv + 1, argv + argc));
    } catch (const cli::UsageError& e) {
        report(e.what());
        std::fputs("Try 'quarrow-scan --help'.\n", stderr);
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(cli::usageText().c_str(), stdout);
        return kExitOk;
    }
    if (options.version) {
        std::puts("quarrow-scan " QUARROW_VERSION);
        return kExitOk;
    }
    cli::installInterruptHandler();
    try {
        return scan(options);
    } catch (const cli::OutputClosed&) {
        return kExitOutputClosed;
    } catch (const cli::Interrupted&) {
        return kExitInterrupted;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    return run(argc, argv);
}
