// quarrow-scan: the window's scan on the command line, streaming its rows.
#include "io/buffered_writer.h"
#include "base/char_filter.h"
#include "cli/cli_files.h"
#include "cli/cli_options.h"
#include "session/scan_input.h"
#include "cli/interrupt.h"
#include "cli/many_files.h"
#include "base/messages.h"
#include "session/origin_sinks.h"
#include "cli/output_troubles.h"
#include "rows/scan.h"
#include "cli/stdin_source.h"
#include "cli/stream_sink.h"
#include "cli/strings_command.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <new>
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
        input = cli::openInput(options.inputPath);
        outputFd = cli::openOutput(options.outputPath);
    } catch (const Error& e) {
        report(e.what());
        return kExitFailed;
    }

    // -z: the scan reads the bytes with compressed streams inflated in place.
    // Each row is then placed where its stream starts in the file.
    std::optional<InflateSettings> inflate;
    if (options.inflate) {
        inflate.emplace();
        inflate->factor = options.inflateFactor.value_or(inflate->factor);
    }
    ScanInput scanInput(*input, inflate);
    const auto reportNotes = [&scanInput] {
        for (const std::string& note : scanInput.notes())
            report("note: " + note);
    };

    BufferedWriter out(outputFd, cli::onOutputTrouble);
    cli::StreamSink printer(out, options.crlf, options.offsetRadix);
    OriginRowSink placed(printer, scanInput.origins());
    RowSink& sink = scanInput.inflating() ? static_cast<RowSink&>(placed) : printer;
    int status = kExitOk;
    try {
        try {
            const ScanOutcome outcome = scanSource(scanInput.bytes(), limits, CharFilter(options.symbols), sink);
            reportNotes();
            if (outcome.end == ScanEnd::Cancelled)
                status = kExitInterrupted;
        } catch (const Error& e) {
            report(e.what());
            status = kExitFailed;
        } catch (const std::bad_alloc&) {
            report(messages::kOutOfMemory);
            status = kExitFailed;
        }
        // Rows written before a failure stay written; a failure to write
        // them is reported as well.
        out.flush();
        cli::closeOutput(outputFd);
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
        if (cli::wantsManyFiles(options))
            return cli::runManyFiles(options);
        if (options.strings)
            return cli::runStrings(options);
        return scan(options);
    } catch (const cli::OutputClosed&) {
        return kExitOutputClosed;
    } catch (const cli::Interrupted&) {
        return kExitInterrupted;
    } catch (const std::bad_alloc&) {
        report(messages::kOutOfMemory);
        return kExitFailed;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    return run(argc, argv);
}
