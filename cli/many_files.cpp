#include "cli/exit_status.h"
#include "cli/many_files.h"

#include "base/char_filter.h"
#include "base/messages.h"
#include "cli/background_map.h"
#include "cli/cli_files.h"
#include "cli/image_input.h"
#include "cli/interrupt.h"
#include "cli/output_troubles.h"
#include "cli/stream_sink.h"
#include "cli/strings_command.h"
#include "cli/strings_printer.h"
#include "image/image_spec.h"
#include "io/buffered_writer.h"
#include "parallel/job_runner.h"
#include "parallel/page_cuts.h"
#include "parallel/strings_pages.h"
#include "rows/scan.h"
#include "session/scan_session.h"
#include "walk/folder_walk.h"

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quarrow::cli {
namespace {

constexpr std::size_t kJobBufferSize = 256 * 1024;
constexpr std::uint64_t kBatchBytes = 4 << 20;
constexpr std::size_t kBatchFiles = 256;

// What every job of one run shares, read once at the edge.
struct ManyRun {
    explicit ManyRun(const CliOptions& options) : cli(options) {}
    const CliOptions& cli;
    unsigned threads = 1;
    ScanLimits limits;                 // the row scan
    StringsSettings strings;           // the strings mode
    SessionSettings session;           // -z and its limit
    bool pathInMessages = false;       // several files: messages name the file
    bool pathField = false;            // CSV and JSON records name the file
    bool paging = false;               // large files in pages (strings mode, plain bytes)
    std::uint64_t pageSize = 0;
    std::unique_ptr<StringsCutRule> cuts;
    std::unique_ptr<ByteSource> firstInput;  // one file: opened before the output, as alone
    // --map-files: the walk runs beside the scan; each job holds its strings
    // until the map is there, and its notes are said once, by the first job
    // that gets it.
    std::optional<BackgroundMap> map;
    std::mutex mapNotesSaid;
    bool mapReported = false;
    void reportMapOnce(const ImageMap& mapped)
    {
        // A walk stopped by Ctrl-C stops every job that waits for it, not
        // only the first to be told: the others would write their strings
        // unplaced and the scan would end as if never interrupted.
        if (mapped.cancelled)
            throw Interrupted();
        const std::lock_guard<std::mutex> lock(mapNotesSaid);
        if (!mapReported)
            reportMapped(mapped);
        mapReported = true;
    }
    std::atomic<bool> failed{false};
    std::atomic<bool> interrupted{false};
    std::atomic<bool> ended{false};  // interrupted, or memory ran out in a page
};

std::string fileMessage(const ManyRun& run, const std::string& path, std::string_view message)
{
    std::string line = "quarrow-scan: ";
    if (run.pathInMessages) {
        line += path;
        line += ": ";
    }
    line.append(message);
    line += '\n';
    return line;
}

class JobWriter {
public:
    explicit JobWriter(JobOutput& output) : output_(output), out_(output, kJobBufferSize) {}
    BufferedWriter& out() { return out_; }
    void message(const std::string& text)
    {
        out_.flush();
        output_.err(text);
    }
    void finish() { out_.flush(); }
    // The scan was interrupted: the output ends with what this job wrote.
    void interrupted(ManyRun& run)
    {
        run.interrupted = true;
        endHere(run);
    }
    // The output ends with what this job wrote; no job starts after it.
    void endHere(ManyRun& run)
    {
        run.ended = true;
        out_.flush();
        output_.endHere();
    }

private:
    JobOutput& output_;
    BufferedWriter out_;
};

void prepareStringsPrinter(const ManyRun& run, StringsPrinter& printer, const std::string& path)
{
    const std::string prefix = run.cli.printFileName ? path + ": " : std::string();
    printer.setFile(prefix, run.pathField ? std::optional<std::string_view>(path) : std::nullopt);
}

// The sink a job's scan writes to: the printer, or with --map-files the
// printer behind a hold that places the strings once the map is there. A page
// is cut where no run spans, so a page's strings are cut at the files' seams
// exactly as one scan of the whole image cuts them.
class MappedStrings {
public:
    MappedStrings(ManyRun& run, StringsPrinter& printer) : printer_(printer)
    {
        if (run.map)
            holding_ = std::make_unique<HoldingStringSink>(
                *run.map, printer, run.strings.options.minLength,
                [&run](const ImageMap& mapped) { run.reportMapOnce(mapped); });
    }
    // The printer even while the strings are held: it passes them to the hold.
    StringSink& sink() { return printer_; }
    void finish()
    {
        if (holding_)
            holding_->finish();
    }
    // What was found before Ctrl-C is written, unless the walk was stopped
    // too and nothing can be placed.
    void finishCancelled()
    {
        try {
            finish();
        } catch (const Interrupted&) {
        }
    }

private:
    StringsPrinter& printer_;
    // On the heap: an optional here made GCC 12 warn, under the sanitizers,
    // that the sink might be destroyed before it was built.
    std::unique_ptr<HoldingStringSink> holding_;
};

// One file, whole, as the one-file scans do it.
void scanFile(ManyRun& run, const std::string& path, std::unique_ptr<ByteSource> input, JobWriter& writer)
{
    std::optional<ScanSession> opened;
    // The notes are said as the scan meets them, their counts at the end.
    auto writeNoteCounts = [&] {
        if (!opened)
            return;
        for (const std::string& line : opened->noteCounts())
            writer.message(fileMessage(run, path, "note: " + line));
    };
    try {
        if (!input)
            input = openInput(path);
        ScanSession& session = opened.emplace(*input, run.session);
        session.setNoteListener(
            [&](const std::string& note) { writer.message(fileMessage(run, path, "note: " + note)); });
        if (run.cli.strings) {
            RecordFields fields = run.strings.fields;
            fields.origins = session.looksInside();
            StringsPrinter printer(writer.out(), run.strings.format, run.strings.style, fields, false);
            prepareStringsPrinter(run, printer, path);
            MappedStrings mapped(run, printer);
            if (session.scanStrings(run.strings.options, mapped.sink()) == StringsEnd::Cancelled) {
                mapped.finishCancelled();
                writer.interrupted(run);
            } else {
                mapped.finish();
            }
        } else {
            StreamSink printer(writer.out(), run.cli.crlf, run.cli.offsetRadix);
            if (run.cli.printFileName)
                printer.setRowPrefix(path + ": ");
            const ScanOutcome outcome = session.scanRows(run.limits, CharFilter(run.cli.symbols), printer);
            if (outcome.end == ScanEnd::Cancelled)
                writer.interrupted(run);
        }
        writeNoteCounts();
    } catch (const Interrupted&) {
        // The walk was stopped by Ctrl-C: nothing more can be placed.
        writer.interrupted(run);
    } catch (const Error& e) {
        writer.message(fileMessage(run, path, e.what()));
        run.failed = true;
    } catch (const std::bad_alloc&) {
        // What was found stays written, with the notes, before the message.
        writeNoteCounts();
        writer.message(fileMessage(run, path, messages::kOutOfMemory));
        run.failed = true;
    }
}

class FilesJob final : public Job {
public:
    FilesJob(ManyRun& run, std::vector<std::string> paths) : run_(run), paths_(std::move(paths)) {}
    void run(JobOutput& out) override
    {
        JobWriter writer(out);
        for (const std::string& path : paths_) {
            if (run_.ended || out.stopped())
                break;
            scanFile(run_, path, run_.firstInput ? std::move(run_.firstInput) : nullptr, writer);
        }
        writer.finish();
    }

private:
    ManyRun& run_;
    std::vector<std::string> paths_;
};

class MessageJob final : public Job {
public:
    explicit MessageJob(std::string text) : text_(std::move(text)) {}
    void run(JobOutput& out) override { out.err(text_); }

private:
    std::string text_;
};

// A large file, opened once for all its pages.
struct OpenFile {
    OpenFile(std::string name, int descriptor, FileSpan span, std::uint64_t pageSize, const CutRule& cuts)
        : path(std::move(name)), fd(descriptor), pages(descriptor, span, pageSize, cuts)
    {
    }
    ~OpenFile() { ::close(fd); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    std::string path;
    int fd;
    PagedSpan pages;
};

class PageJob final : public Job {
public:
    PageJob(ManyRun& run, std::shared_ptr<OpenFile> file, std::uint64_t page)
        : run_(run), file_(std::move(file)), page_(page)
    {
    }
    void run(JobOutput& out) override
    {
        if (run_.ended)
            return;
        JobWriter writer(out);
        try {
            StringsPrinter printer(writer.out(), run_.strings.format, run_.strings.style, run_.strings.fields, false);
            prepareStringsPrinter(run_, printer, file_->path);
            if (const auto part = file_->pages.page(page_)) {
                ScanOptions tuning;
                tuning.readAhead = false;
                MappedStrings mapped(run_, printer);
                if (scanStringsSpan(file_->fd, *part, run_.strings.options, mapped.sink(), tuning) ==
                    StringsEnd::Cancelled) {
                    mapped.finishCancelled();
                    writer.interrupted(run_);
                } else {
                    mapped.finish();
                }
            }
        } catch (const Interrupted&) {
            // The walk was stopped by Ctrl-C: nothing of this page can be placed.
            writer.interrupted(run_);
        } catch (const Error& e) {
            writer.message(fileMessage(run_, file_->path, e.what()));
            run_.failed = true;
        } catch (const std::bad_alloc&) {
            // The output ends with the strings this page found, as where
            // one thread would have run out.
            writer.message(fileMessage(run_, file_->path, messages::kOutOfMemory));
            writer.endHere(run_);
            run_.failed = true;
        }
        writer.finish();
    }

private:
    ManyRun& run_;
    std::shared_ptr<OpenFile> file_;
    std::uint64_t page_;
};

// The files in order: operands, and with -r the files in their folders;
// small files in batches, large files in the strings mode in pages.
class ManyJobs final : public JobSource {
public:
    explicit ManyJobs(ManyRun& run) : run_(run), walk_(run.cli.inputPaths, {run.cli.recursive, run.cli.followLinks})
    {
    }

    std::unique_ptr<Job> next() override
    {
        if (run_.ended || interruptRequested())
            return nullptr;
        if (!queued_.empty())
            return pop();
        std::vector<std::string> batch;
        std::uint64_t batchBytes = 0;
        while (std::optional<WalkEntry> entry = walk_.next()) {
            if (entry->kind == WalkEntry::Kind::Unreadable || entry->kind == WalkEntry::Kind::Loop) {
                if (entry->kind == WalkEntry::Kind::Unreadable)
                    run_.failed = true;
                const std::string what = entry->kind == WalkEntry::Kind::Loop
                                             ? std::string("recursive folder loop")
                                             : messages::ioMessage(entry->error);
                queued_.push_back(std::make_unique<MessageJob>(fileMessage(run_, entry->path, what)));
                break;
            }
            std::uint64_t size = entry->size;
            if (entry->kind == WalkEntry::Kind::Operand) {
                struct stat info {};
                size = entry->path != "-" && ::stat(entry->path.c_str(), &info) == 0 && S_ISREG(info.st_mode)
                           ? static_cast<std::uint64_t>(info.st_size)
                           : 0;
            }
            if (run_.paging && size > run_.pageSize && queuePages(entry->path, size))
                break;
            batch.push_back(entry->path);
            batchBytes += size;
            if (batchBytes >= kBatchBytes || batch.size() >= kBatchFiles || run_.threads == 1)
                break;
        }
        if (!batch.empty())
            return std::make_unique<FilesJob>(run_, std::move(batch));
        return queued_.empty() ? nullptr : pop();
    }

private:
    std::unique_ptr<Job> pop()
    {
        auto job = std::move(queued_.front());
        queued_.pop_front();
        return job;
    }

    // False when the file does not open here; it then goes whole to a job
    // that reports why.
    bool queuePages(const std::string& path, std::uint64_t size)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return false;
        auto file = std::make_shared<OpenFile>(path, fd, FileSpan{0, size}, run_.pageSize, *run_.cuts);
        for (std::uint64_t page = 0; page < file->pages.count(); ++page)
            queued_.push_back(std::make_unique<PageJob>(run_, file, page));
        return true;
    }

    ManyRun& run_;
    FolderWalk walk_;
    std::deque<std::unique_ptr<Job>> queued_;
};

// The output (standard output or -o FILE) through one large buffer, and
// messages on standard error after the output that came before them.
class Streams final : public OutputDestination {
public:
    explicit Streams(int fd) : out_(fd, onOutputTrouble) {}
    void write(OutputChannel channel, std::string_view bytes) override
    {
        if (channel == OutputChannel::Out) {
            out_.write(bytes);
            return;
        }
        out_.flush();
        std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    }
    void flush() { out_.flush(); }

private:
    BufferedWriter out_;
};

bool readThreads(const std::string& text, unsigned& threads)
{
    unsigned value = 0;
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || fault != std::errc() || end != text.data() + text.size() || value < 1 || value > 1024)
        return false;
    threads = value;
    return true;
}

// A plain file mapped to its files is read as itself; an EWF image (which
// --map-files reads as its media) goes through its own source.
bool readAsPlainFile(const CliOptions& options)
{
    if (options.image)
        return false;
    if (!options.mapFiles)
        return true;
    try {
        return describeImage(options.inputPath).format != ImageFormat::Ewf;
    } catch (const Error&) {
        return false;  // the one-file scan says why it cannot be read
    }
}

// Pages are cut where no run of s, l or b can span them; the strings mode's
// other text options (-e S, L and B, -U, -w, --charset) make runs the cuts
// do not know, and a disk image is read through its own source.
bool pagesCanCut(const CliOptions& options)
{
    const std::string encoding = options.encodingText.value_or("s");
    return (encoding == "s" || encoding == "l" || encoding == "b" || encoding == "all") && !options.unicodeText &&
           !options.allWhitespace && options.charsetTexts.empty() && readAsPlainFile(options);
}

}  // namespace

bool wantsManyFiles(const CliOptions& options)
{
    // Mapped rows, finds and -z stay with their one-file scans, whatever -j
    // says. Mapped strings go in pages only when -j asks: their output is
    // several times larger, and copying it through the pages' ordered output
    // cost more time than two threads saved on a machine of two processors.
    if (options.mapFiles)
        return options.strings && options.threadsText && !options.lookInside && pagesCanCut(options);
    return options.inputPaths.size() > 1 || options.recursive || options.followLinks || options.printFileName ||
           options.threadsText ||
           (options.strings && !options.lookInside && options.inputPath != "-" && pagesCanCut(options));
}

int runManyFiles(const CliOptions& options)
{
    ManyRun run(options);
    run.threads = availableProcessors();
    if (options.threadsText && !readThreads(*options.threadsText, run.threads)) {
        report("'" + *options.threadsText + "' is not a valid number of threads (a whole number from 1 to 1024)");
        std::fputs("Try 'quarrow-scan --help'.\n", stderr);
        return kExitUsage;
    }
    if (options.strings) {
        try {
            run.strings = readStringsSettings(options);
        } catch (const UsageError& e) {
            report(e.what());
            std::fputs("Try 'quarrow-scan --help'.\n", stderr);
            return kExitUsage;
        }
    } else {
        // The numbers are read before anything is opened, MaxLines first,
        // as the window reads them.
        try {
            run.limits = readScanLimits(options.maxLinesText, options.widthText);
        } catch (const Error& e) {
            report(e.what());
            return kExitUsage;
        }
    }
    run.session = sessionSettings(options);
    run.strings.fields.places = options.mapFiles;
    const bool several = options.inputPaths.size() > 1 || options.recursive;
    // One file's streams are decoded ahead on the other threads; several
    // files keep them busy with files instead.
    if (run.session.lookInside)
        run.session.lookInside->helperThreads = several ? 0 : run.threads - 1;
    run.pathInMessages = several;
    run.pathField = several || options.printFileName;
    run.pageSize = defaultPageSize();
    run.paging = options.strings && !options.lookInside && pagesCanCut(options) &&
                 StringsCutRule::handles(run.strings.options) &&
                 (run.threads > 1 || std::getenv("QUARROW_PAGE_SIZE"));
    if (run.paging)
        run.cuts = std::make_unique<StringsCutRule>(run.strings.options);

    int outputFd = -1;
    try {
        // One file: the input first, so a missing input never truncates the
        // output file.
        if (!several)
            run.firstInput = openScanInputMappedLater(options, run.map);
        outputFd = openOutput(options.outputPath);
    } catch (const Error& e) {
        report(e.what());
        return kExitFailed;
    }
    run.strings.style.colours = ::isatty(outputFd) == 1;
    Streams streams(outputFd);
    try {
        if (options.strings && run.strings.format == StringsFormat::Csv) {
            RecordFields fields = run.strings.fields;
            fields.origins = options.lookInside;
            streams.write(OutputChannel::Out,
                          run.pathField ? StringsPrinter::csvHeaderWithPath(fields) : csvHeader(fields));
        }
        ManyJobs jobs(run);
        JobRunnerSettings runner;
        runner.workers = run.threads;
        try {
            runJobs(jobs, streams, runner);
        } catch (const std::bad_alloc&) {
            // What reached the output stays written before the message.
            streams.flush();
            report(messages::kOutOfMemory);
            closeOutput(outputFd);
            return kExitFailed;
        }
        streams.flush();
        closeOutput(outputFd);
    } catch (const Error& e) {
        report(e.what());
        return kExitFailed;
    }
    if (run.interrupted || interruptRequested())
        return kExitInterrupted;
    return run.failed ? kExitFailed : kExitOk;
}

}  // namespace quarrow::cli
