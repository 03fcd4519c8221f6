// quarrow-scan: the window's scan on the command line, streaming its rows.
#include "base/heap_reuse.h"
#include "base/char_filter.h"
#include "base/messages.h"
#include "cli/cli_files.h"
#include "cli/cli_options.h"
#include "cli/exit_status.h"
#include "cli/find_command.h"
#include "cli/image_input.h"
#include "cli/interrupt.h"
#include "cli/many_files.h"
#include "cli/output_troubles.h"
#include "cli/scan_endings.h"
#include "cli/stream_sink.h"
#include "cli/strings_command.h"
#include "io/buffered_writer.h"
#include "session/scan_session.h"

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

using cli::kExitFailed;
using cli::kExitInterrupted;
using cli::kExitOk;
using cli::kExitOutputClosed;
using cli::kExitUsage;
using cli::report;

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
    std::optional<ImageMap> map;  // --map-files
    int outputFd = -1;
    try {
        // The input first, so a missing input never truncates the output file.
        input = cli::openScanInput(options, map);
        outputFd = cli::openOutput(options.outputPath);
    } catch (const Error& e) {
        report(e.what());
        return kExitFailed;
    }

    // -z: each row decoded from a compressed stream is placed where the
    // stream starts in the file.
    ScanSession session(*input, cli::sessionSettings(options));
    cli::reportNotesAsTheyCome(session);
    BufferedWriter out(outputFd, cli::onOutputTrouble);
    cli::StreamSink printer(out, options.crlf, options.offsetRadix);
    if (map)
        printer.setPlaces(&map->places);
    int status = kExitOk;
    try {
        try {
            const ScanOutcome outcome = session.scanRows(limits, CharFilter(options.symbols), printer);
            cli::reportNoteCounts(session);
            if (outcome.end == ScanEnd::Cancelled)
                status = kExitInterrupted;
        } catch (const Error& e) {
            report(e.what());
            status = kExitFailed;
        } catch (const std::bad_alloc&) {
            // The rows found stay written, with the notes, before the message.
            out.flush();
            cli::reportNoteCounts(session);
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
    if (options.charsetHelp) {
        std::fputs(cli::charsetListText().c_str(), stdout);
        return kExitOk;
    }
    if (options.version) {
        std::puts("quarrow-scan " QUARROW_VERSION);
        return kExitOk;
    }
    cli::installInterruptHandler();
    try {
        if (options.findText)
            return cli::runFind(options);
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
    quarrow::keepFreedMemoryForReuse();
    return run(argc, argv);
}
