/*
 * Turns the run's operands into jobs that the pool pulls one at a time through StringsJobs::next,
 * which keeps its walk position and job queue in plain members with no lock. Each operand is
 * walked with FolderWalk. Files up to the page size gather into FilesJob batches, while a larger
 * file, when paging is on, is opened once and split into PageJobs that share one OpenSpan per
 * span. Notes, truncated sections and walk problems become jobs in the same queue, so they come
 * out in operand order. Every job writes through a JobWriter, and any job may set the run's shared
 * failed flag.
 */
#include "strings_cli/strings_jobs.h"

#include "base/messages.h"
#include "io/buffered_writer.h"
#include "objects/loaded_sections.h"
#include "parallel/page_cuts.h"
#include "strings_cli/gnu_texts.h"
#include "walk/folder_walk.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cinttypes>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quarrow::gnu {
namespace {

// Each job buffers up to this many bytes of strings before they reach JobOutput; a message flushes
// the buffer sooner.
constexpr std::size_t kJobBufferSize = 256 * 1024;
// Small files go in batches of about this many bytes, so a job is worth
// handing to a worker.
constexpr std::uint64_t kBatchBytes = 4 << 20;
// A batch also ends at this many files, so a folder of tiny files still splits into several jobs.
constexpr std::size_t kBatchFiles = 256;
// Read sizes are clamped to this range: a 1000-byte span still reads 4096 bytes at a time, and a
// 10 MiB span reads 262144.
constexpr std::size_t kMaxReadSize = 256 * 1024;
constexpr std::size_t kMinReadSize = 4 * 1024;
// Read-ahead is asked for only on spans of at least 4 MiB.
constexpr std::uint64_t kReadAheadFrom = 4 << 20;

// Reads a pipe, a device or standard input as GNU strings does: blocking,
// to the end.
class StreamSource final : public ByteSource {
public:
    explicit StreamSource(int descriptor) : descriptor_(descriptor) {}
    std::size_t read(char* buffer, std::size_t capacity) override
    {
        for (;;) {
            // A zero return is the end of input; the scanner stops there.
            const ssize_t got = ::read(descriptor_, buffer, capacity);
            if (got >= 0)
                return static_cast<std::size_t>(got);
            // A read cut short by a signal is retried, and any other error becomes an Error
            // carrying the errno text.
            if (errno != EINTR)
                throw Error(messages::ioMessage(errno));
        }
    }

private:
    int descriptor_;
};

// Owns one descriptor and closes it on destruction unless it is negative, so a failed open (-1)
// needs no special path; it cannot be copied, so only one owner closes it.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Lowercase hex with a 0x prefix, for example 4096 gives "0x1000".
std::string hex(std::uint64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%" PRIx64, value);
    return text;
}

// Where one job writes: its strings through a buffer, its messages after
// whatever strings came before them.
class JobWriter {
public:
    explicit JobWriter(JobOutput& output) : output_(output), out_(output, kJobBufferSize) {}
    ~JobWriter() = default;

    BufferedWriter& out() { return out_; }
    // Flushing first puts the message after every string this job printed before it.
    void message(const std::string& text)
    {
        out_.flush();
        output_.err(text);
    }
    // Jobs call this at their end so the last buffered strings go out.
    void finish() { out_.flush(); }

private:
    JobOutput& output_;
    BufferedWriter out_;
};

// With spanSize 10 MiB and readAhead true, this gives readSize 262144 with read-ahead on; with
// spanSize 1000, readSize is 4096 and read-ahead is off.
ScanOptions tuningFor(std::uint64_t spanSize, bool readAhead)
{
    ScanOptions tuning;
    tuning.readSize = static_cast<std::size_t>(std::clamp<std::uint64_t>(spanSize, kMinReadSize, kMaxReadSize));
    tuning.readAhead = readAhead && spanSize >= kReadAheadFrom;
    return tuning;
}

void scanSpan(StringsRun& run, int fd, FileSpan span, GnuPrinter& printer)
{
    // Read-ahead is considered only when the run has a single thread.
    scanStringsSpan(fd, span, run.options, printer, tuningFor(span.size(), run.threads == 1));
}

void reportNotes(StringsRun& run, const std::string& file, const ObjectSections& sections, JobWriter& writer)
{
    // One message per note, in the order readLoadedSections gave them; the RVA note carries no
    // "warning:" prefix.
    for (const ObjectNote note : sections.notes) {
        switch (note) {
        case ObjectNote::CorruptStringTableIndex:
            writer.message(message(run.program, "warning: " + file + " has a corrupt string table index"));
            break;
        case ObjectNote::SectionPastEndOfFile:
            writer.message(message(run.program, "warning: " + file + " has a section extending past end of file"));
            break;
        case ObjectNote::InvalidNumberOfRvaAndSizes:
            writer.message(message(run.program, file + ": invalid NumberOfRvaAndSizes"));
            break;
        }
    }
}

void reportTruncatedSection(StringsRun& run, const std::string& file, const LoadedSection& section,
                            JobWriter& writer)
{
    // A section that runs past the end of the file gives two messages, its size in hex, and none
    // of its strings are scanned.
    writer.message(message(run.program,
                           "error: " + file + "(" + section.name + ") is too large (" + hex(section.size) + " bytes)"));
    writer.message(message(run.program, file + ": Reading section " + section.name + " failed: file truncated"));
}

// What GNU strings does with one file name.
void scanNamedFile(StringsRun& run, const std::string& file, bool whole, JobWriter& writer)
{
    struct stat info {};
    // stat comes before open: ENOENT gives the no-such-file text, and any other error the
    // could-not-locate text; either way the run is marked failed and the file gives no strings.
    if (::stat(file.c_str(), &info) != 0) {
        const int error = errno;
        writer.message(error == ENOENT ? noSuchFile(run.program, file) : couldNotLocate(run.program, file, error));
        run.failed = true;
        return;
    }
    // A directory is refused before it is opened.
    if (S_ISDIR(info.st_mode)) {
        writer.message(isADirectory(run.program, file));
        run.failed = true;
        return;
    }
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        writer.message(cannotOpen(run.program, file, errno));
        run.failed = true;
        return;
    }
    GnuPrinter printer(writer.out(), run.format, file);
    try {
        // Anything that is not a regular file, such as a fifo or a device, is read as a stream to
        // its end, and -d does not apply to it.
        if (!S_ISREG(info.st_mode)) {
            StreamSource source(fd.get());
            scanStrings(source, run.options, printer, tuningFor(kMaxReadSize, false));
            return;
        }
        const auto size = static_cast<std::uint64_t>(info.st_size);
        // -d looks at sections only for files named before any "-" operand; when no object format
        // is recognised, the code falls through and scans the whole file.
        if (run.settings.dataOnly && !whole) {
            const ObjectSections sections = readLoadedSections(fd.get(), size);
            reportNotes(run, file, sections, writer);
            if (sections.object) {
                // Sections are scanned in their listed order, each on its own byte range of the
                // same descriptor.
                for (const LoadedSection& section : sections.sections) {
                    if (section.pastEndOfFile)
                        reportTruncatedSection(run, file, section, writer);
                    else
                        scanSpan(run, fd.get(), {section.offset, section.offset + section.size}, printer);
                }
                return;
            }
        }
        scanSpan(run, fd.get(), {0, size}, printer);
    } catch (const Error& e) {
        writer.message(message(run.program, file + ": " + e.what()));
        run.failed = true;
    }
}

class MessageJob final : public Job {
public:
    explicit MessageJob(std::string text) : text_(std::move(text)) {}
    // The text goes straight to err, since this job has no strings to keep in order with it.
    void run(JobOutput& out) override { out.err(text_); }

private:
    std::string text_;
};

struct NamedFile {
    std::string path;
    // Set once a "-" operand has come before this file, which turns -d off for it.
    bool whole;
};

class FilesJob final : public Job {
public:
    FilesJob(StringsRun& run, std::vector<NamedFile> files) : run_(run), files_(std::move(files)) {}
    void run(JobOutput& out) override
    {
        JobWriter writer(out);
        for (const NamedFile& file : files_) {
            // Once the output is stopped, the rest of the batch is skipped; the file already in
            // progress is finished.
            if (out.stopped())
                break;
            // All files of the batch share one writer, so their output follows the batch order.
            scanNamedFile(run_, file.path, file.whole, writer);
        }
        writer.finish();
    }

private:
    StringsRun& run_;
    std::vector<NamedFile> files_;
};

class StdinJob final : public Job {
public:
    explicit StdinJob(StringsRun& run) : run_(run) {}
    void run(JobOutput& out) override
    {
        JobWriter writer(out);
        // Only made when there are no operands, and the name is printed as the printer's file
        // name.
        GnuPrinter printer(writer.out(), run_.format, "{standard input}");
        StreamSource source(STDIN_FILENO);
        try {
            scanStrings(source, run_.options, printer, tuningFor(kMaxReadSize, false));
        } catch (const Error& e) {
            writer.message(message(run_.program, std::string("{standard input}: ") + e.what()));
            run_.failed = true;
        }
        writer.finish();
    }

private:
    StringsRun& run_;
};

// A large file, opened once for all its pages.
struct OpenFile {
    std::string path;
    // Shared by every OpenSpan of the file, so the descriptor closes when the last PageJob holding
    // it is gone.
    Descriptor fd;
    OpenFile(std::string p, int descriptor) : path(std::move(p)), fd(descriptor) {}
};

// The pages of one span of a large file (the whole file, or one loaded
// section with -d).
struct OpenSpan {
    OpenSpan(std::shared_ptr<OpenFile> f, FileSpan span, std::uint64_t pageSize, const CutRule& cuts)
        : file(std::move(f)), pages(file->fd.get(), span, pageSize, cuts)
    {
    }
    std::shared_ptr<OpenFile> file;
    PagedSpan pages;
};

class PageJob final : public Job {
public:
    PageJob(StringsRun& run, std::shared_ptr<OpenSpan> span, std::uint64_t page)
        : run_(run), span_(std::move(span)), page_(page)
    {
    }
    void run(JobOutput& out) override
    {
        JobWriter writer(out);
        const OpenFile& file = *span_->file;
        GnuPrinter printer(writer.out(), run_.format, file.path);
        try {
            // A page for which page() returns nothing scans nothing, and the job prints only what
            // its writer holds.
            if (const auto part = span_->pages.page(page_))
                scanSpan(run_, file.fd.get(), *part, printer);
        } catch (const Error& e) {
            writer.message(message(run_.program, file.path + ": " + e.what()));
            run_.failed = true;
        }
        writer.finish();
    }

private:
    StringsRun& run_;
    std::shared_ptr<OpenSpan> span_;
    std::uint64_t page_;
};

class TruncatedSectionJob final : public Job {
public:
    TruncatedSectionJob(StringsRun& run, std::string file, LoadedSection section)
        : run_(run), file_(std::move(file)), section_(std::move(section))
    {
    }
    void run(JobOutput& out) override
    {
        JobWriter writer(out);
        // The file name and section are copied in, so the job does not depend on the item it came
        // from.
        reportTruncatedSection(run_, file_, section_, writer);
    }

private:
    StringsRun& run_;
    std::string file_;
    LoadedSection section_;
};

class NotesJob final : public Job {
public:
    NotesJob(StringsRun& run, std::string file, ObjectSections sections)
        : run_(run), file_(std::move(file)), sections_(std::move(sections))
    {
    }
    void run(JobOutput& out) override
    {
        JobWriter writer(out);
        reportNotes(run_, file_, sections_, writer);
    }

private:
    StringsRun& run_;
    std::string file_;
    ObjectSections sections_;
};

// The operands in order, "-" switching -d off for the files after it, and
// the files under folders with -r.
class StringsJobs final : public JobSource {
public:
    explicit StringsJobs(StringsRun& run) : run_(run) {}

    // Queued jobs go out first; with no operands, one StdinJob and then nullptr. Otherwise files
    // gather into a batch until a message or a large file turns up (it is queued and ends the
    // batch) or a limit is reached. The batch is returned before that queued job, so earlier files
    // come first. For example, 300 files of 1 KiB give a batch of 256, then one of 44.
    std::unique_ptr<Job> next() override
    {
        if (!queued_.empty())
            return pop();
        if (run_.settings.operands.empty()) {
            if (stdinDone_)
                return nullptr;
            stdinDone_ = true;
            return std::make_unique<StdinJob>(run_);
        }
        std::vector<NamedFile> batch;
        std::uint64_t batchBytes = 0;
        for (;;) {
            std::optional<Item> item = take();
            if (!item)
                break;
            if (item->message) {
                queued_.push_back(std::make_unique<MessageJob>(std::move(*item->message)));
                break;
            }
            if (item->large) {
                queueLarge(*item);
                break;
            }
            batch.push_back({item->path, item->whole});
            batchBytes += item->size;
            // With one thread, each file is its own job.
            if (batchBytes >= kBatchBytes || batch.size() >= kBatchFiles || run_.threads == 1)
                break;
        }
        if (!batch.empty()) {
            auto job = std::make_unique<FilesJob>(run_, std::move(batch));
            return job;
        }
        // Reached when take ran dry or queued something without adding to the batch.
        return queued_.empty() ? nullptr : pop();
    }

private:
    struct Item {
        std::string path;
        bool whole = false;
        std::uint64_t size = 0;
        bool large = false;
        // When set, the item is a walk problem to report, and no file is scanned for it.
        std::optional<std::string> message;
    };

    std::unique_ptr<Job> pop()
    {
        auto job = std::move(queued_.front());
        queued_.pop_front();
        return job;
    }

    // The next file to scan or thing to say; a batch stops before a large
    // file or a message, which wait their turn in the queue.
    std::optional<Item> take()
    {
        // Each operand gets its own FolderWalk, which is dropped when spent so the next operand
        // can start.
        for (;;) {
            if (!walk_) {
                const auto& operands = run_.settings.operands;
                if (nextOperand_ >= operands.size())
                    return std::nullopt;
                const std::string& operand = operands[nextOperand_++];
                // "-" sets whole_ for every later operand, and nothing resets it.
                if (operand == "-") {
                    whole_ = true;
                    continue;
                }
                walk_ = std::make_unique<FolderWalk>(std::vector<std::string>{operand},
                                                     WalkSettings{run_.settings.recursive, run_.settings.followLinks});
            }
            std::optional<WalkEntry> entry = walk_->next();
            if (!entry) {
                walk_.reset();
                continue;
            }
            Item item;
            item.path = entry->path;
            item.whole = whole_;
            switch (entry->kind) {
            case WalkEntry::Kind::Unreadable:
                item.message = cannotWalk(run_.program, entry->path, entry->error);
                // An unreadable entry marks the run failed; a loop below is only reported.
                run_.failed = true;
                return item;
            case WalkEntry::Kind::Loop:
                item.message = folderLoop(run_.program, entry->path);
                return item;
            case WalkEntry::Kind::File:
                item.size = entry->size;
                break;
            case WalkEntry::Kind::Operand: {
                // Only a regular file gets a size from stat; anything else, or a failed stat,
                // keeps size 0 and is never large, so scanNamedFile reports the problem.
                struct stat info {};
                if (::stat(entry->path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                    item.size = static_cast<std::uint64_t>(info.st_size);
                break;
            }
            }
            // Large means strictly bigger than a page, so a file of exactly pageSize stays in a
            // batch.
            item.large = run_.paging && item.size > run_.pageSize;
            return item;
        }
    }

    // A large file: its pages (with -d, the pages of each loaded section),
    // each a job. Anything unusual goes to a job of its own that says so.
    void queueLarge(const Item& item)
    {
        const int fd = ::open(item.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        // When the file cannot be opened here, it goes as a one-file FilesJob, which repeats the
        // checks and reports the failure.
        if (fd < 0) {
            queued_.push_back(std::make_unique<FilesJob>(run_, std::vector<NamedFile>{{item.path, item.whole}}));
            return;
        }
        auto file = std::make_shared<OpenFile>(item.path, fd);
        // The whole file is one span unless -d finds an object.
        std::vector<FileSpan> spans{{0, item.size}};
        if (run_.settings.dataOnly && !item.whole) {
            ObjectSections sections = readLoadedSections(fd, item.size);
            // The notes job is queued before any page job, so the warnings come out before the
            // strings.
            if (!sections.notes.empty())
                queued_.push_back(std::make_unique<NotesJob>(run_, item.path, sections));
            if (sections.object) {
                spans.clear();
                for (const LoadedSection& section : sections.sections) {
                    if (section.pastEndOfFile) {
                        // Spans gathered so far are queued before the truncated-section job, which
                        // keeps the section order in the output.
                        flushSpans(file, spans);
                        queued_.push_back(std::make_unique<TruncatedSectionJob>(run_, item.path, section));
                    } else {
                        spans.push_back({section.offset, section.offset + section.size});
                    }
                }
            }
        }
        flushSpans(file, spans);
    }

    void flushSpans(const std::shared_ptr<OpenFile>& file, std::vector<FileSpan>& spans)
    {
        for (const FileSpan& span : spans) {
            auto open = std::make_shared<OpenSpan>(file, span, run_.pageSize, *run_.cuts);
            for (std::uint64_t page = 0; page < open->pages.count(); ++page)
                queued_.push_back(std::make_unique<PageJob>(run_, open, page));
        }
        spans.clear();
    }

    StringsRun& run_;
    std::size_t nextOperand_ = 0;
    bool whole_ = false;
    bool stdinDone_ = false;
    std::unique_ptr<FolderWalk> walk_;
    std::deque<std::unique_ptr<Job>> queued_;
};

}  // namespace

StringsRun::StringsRun(std::string programName, const Settings& s) : program(std::move(programName)), settings(s)
{
    format.printFileName = s.printFileName;
    format.radix = s.radix;
    format.separator = s.separator;
    options.printable = true;
    // A larger value is clamped to the largest int, for example 5000000000 gives 2147483647.
    options.minLength = s.minLength > 0x7fffffffu ? 0x7fffffff : static_cast<int>(s.minLength);
    options.single = s.encoding == 's';
    options.utf16le = s.encoding == 'l';
    options.utf16be = s.encoding == 'b';
    options.eightBit = s.encoding == 'S';
    options.utf32le = s.encoding == 'L';
    options.utf32be = s.encoding == 'B';
    options.allWhitespace = s.allWhitespace;
    // The command line made the runs 8-bit (-e S) for any -U but default.
    switch (s.unicode) {
    case UnicodeDisplay::Default:
        break;
    case UnicodeDisplay::Invalid:
        options.utf8 = StringsOptions::Utf8Sequences::Breaks;
        break;
    case UnicodeDisplay::Locale:
        options.utf8 = StringsOptions::Utf8Sequences::Text;
        format.utf8 = Utf8Display::FirstByte;
        break;
    case UnicodeDisplay::Escape:
        options.utf8 = StringsOptions::Utf8Sequences::Text;
        format.utf8 = Utf8Display::Escape;
        break;
    case UnicodeDisplay::Hex:
        options.utf8 = StringsOptions::Utf8Sequences::Text;
        format.utf8 = Utf8Display::Hex;
        break;
    case UnicodeDisplay::Highlight:
        options.utf8 = StringsOptions::Utf8Sequences::Text;
        format.utf8 = Utf8Display::Highlight;
        break;
    }
    // A thread count of 0 means one thread for each available processor.
    threads = s.threads != 0 ? s.threads : availableProcessors();
    pageSize = defaultPageSize();
    // Paging is on with more than one thread, or whenever the QUARROW_PAGE_SIZE variable is set.
    paging = threads > 1 || std::getenv("QUARROW_PAGE_SIZE") != nullptr;
    // Runs the cutter does not know (8-bit, 32-bit, -w, -U) are scanned
    // whole, each file a job.
    paging = paging && StringsCutRule::handles(options);
    // cuts exists only when paging is on, and page jobs are made only for large items, which need
    // paging.
    if (paging)
        cuts = std::make_unique<StringsCutRule>(options);
}

std::unique_ptr<JobSource> makeStringsJobs(StringsRun& run)
{
    return std::make_unique<StringsJobs>(run);
}

}  // namespace quarrow::gnu
