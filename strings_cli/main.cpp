// quarrow-strings: GNU strings' command line and output on Quarrow's
// strings scan, over every core.
#include "base/heap_reuse.h"
#include "base/messages.h"
#include "io/buffered_writer.h"
#include "parallel/job_runner.h"
#include "strings_cli/gnu_command_line.h"
#include "strings_cli/gnu_texts.h"
#include "strings_cli/strings_jobs.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <new>
#include <unistd.h>

namespace {

using namespace quarrow;

void writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t done = ::write(fd, bytes.data(), bytes.size());
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
}

// Standard output through one large buffer; a message first hands on the
// strings before it, so both streams keep the order of the files.
class StandardStreams final : public OutputDestination {
public:
    StandardStreams() : out_(STDOUT_FILENO) {}
    void write(OutputChannel channel, std::string_view bytes) override
    {
        if (channel == OutputChannel::Out) {
            out_.write(bytes);
            return;
        }
        out_.flush();
        writeAll(STDERR_FILENO, bytes);
    }
    void flush() { out_.flush(); }

private:
    BufferedWriter out_;
};

int run(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    const gnu::CommandLine line = gnu::readCommandLine(argc, argv);
    if (!line.run) {
        writeAll(STDOUT_FILENO, line.out);
        writeAll(STDERR_FILENO, line.err);
        return line.exitStatus;
    }
    const gnu::Settings& settings = line.settings;
    // Operands that are all "-" name no file at all.
    if (!settings.operands.empty() &&
        std::all_of(settings.operands.begin(), settings.operands.end(), [](const std::string& o) { return o == "-"; })) {
        writeAll(STDERR_FILENO, gnu::usageText(line.program, false));
        return 1;
    }
    gnu::StringsRun strings(line.program, settings);
    // As GNU strings, -U highlight colours only what goes to a terminal.
    strings.format.colours = ::isatty(STDOUT_FILENO) == 1;
    StandardStreams streams;
    try {
        const auto jobs = gnu::makeStringsJobs(strings);
        JobRunnerSettings runner;
        runner.workers = strings.threads;
        runJobs(*jobs, streams, runner);
        streams.flush();
    } catch (const Error& e) {
        writeAll(STDERR_FILENO, gnu::message(line.program, e.what()));
        return 1;
    } catch (const std::bad_alloc&) {
        writeAll(STDERR_FILENO, gnu::message(line.program, "out of memory"));
        return 1;
    }
    return strings.failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    quarrow::keepFreedMemoryForReuse();
    return run(argc, argv);
}
