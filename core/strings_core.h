#pragma once
// What the strings window works on, without the window: the file it reads,
// the strings of its last run, the view the table shows (sort, filter), and
// the commands over them. Long work (the run, a new view, the export) is
// handed out as blocking calls or jobs that take a RunControl, for the
// window to run off its thread; the rest returns outcomes at once, which the
// window turns into words. Failures are quarrow::Error exceptions carrying
// the message the user sees.

#include "core/background_run.h"
#include "core/offset_text.h"
#include "core/string_marks.h"
#include "core/strings_view.h"
#include "decode/decoding_source.h"
#include "io/buffered_writer.h"
#include "stores/string_store.h"
#include "strings/string_records.h"
#include "strings/strings_scan.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarrow::core {

class WindowCore;

// The settings of one run, read once from the window's boxes and the main
// window's (its ticked symbols, whether to look inside compressed data).
struct StringsRunSettings {
    StringsOptions options;
    std::optional<DecodeSettings> lookInside = std::nullopt;
    // View > "Map disk images to files": each file is read as a disk image
    // and its strings placed in the image's files (core/mapped_input.h).
    bool mapFiles = false;
};

// Whether a run can start.
enum class RunCheck { Ready, NoFile, NoEncoding };

// Where a string of the table lies in the main window's list.
struct MainWindowRow {
    enum class Result { Found, MainWindowBusy, OtherFile, NoRow };
    Result result = Result::NoRow;
    std::int64_t row = -1;    // Found: the row holding the string's first byte
    std::uint64_t offset = 0;  // the string's offset in the file
    // A string from inside a stream: its offset in the stream's output.
    std::optional<std::uint64_t> streamOffset;
    std::string file;          // the file the string is in
};

// The strings a view shows, written as records, away from the window's
// thread: it keeps its own copy of the view, so the window may show another
// one meanwhile; the store must not change.
class StringsExport {
public:
    // fields: what the records hold besides the four fields, as the command
    // line's do (where each string lies for a scan that looked inside
    // compressed data, the script for one that read charsets).
    StringsExport(const StringStore& store, StringsView view, RecordFormat format, RecordFields fields = {})
        : store_(store), view_(std::move(view)), format_(format), fields_(fields)
    {
    }
    std::size_t size() const { return view_.size(); }
    // Writes the records in table order; false when cancelled part way.
    bool writeTo(BufferedWriter& out, RunControl& control) const;

private:
    const StringStore& store_;
    StringsView view_;
    RecordFormat format_;
    RecordFields fields_;
};

// The lines Copy puts on the clipboard, made away from the window's thread
// as StringsExport's records are: it keeps its own copy of the view.
class StringsCopy {
public:
    // A selection's rows, first to last, both shown.
    using RowRange = std::pair<std::size_t, std::size_t>;

    StringsCopy(const StringStore& store, StringsView view, OffsetRadix radix, bool withOffsets)
        : store_(store), view_(std::move(view)), radix_(radix), withOffsets_(withOffsets)
    {
    }
    // The texts of the table rows in `ranges`, in table order and each once,
    // one a line; withOffsets puts each one's offset and a tab before it. In
    // UTF-8: a string of one byte a character as its Latin-1 characters.
    // `copied` counts the rows. Nothing when cancelled part way.
    std::optional<std::string> linesOf(std::vector<RowRange> ranges, RunControl& control, std::size_t& copied) const;

private:
    void appendLine(std::string& lines, std::size_t row) const;

    const StringStore& store_;
    StringsView view_;
    OffsetRadix radix_;
    bool withOffsets_;
};

class StringsCore {
public:
    // A table indexes its rows with int, so the store never holds more.
    static constexpr std::size_t kStringLimit = INT32_MAX;

    StringsCore() = default;
    StringsCore(const StringsCore&) = delete;
    StringsCore& operator=(const StringsCore&) = delete;

    // --- The file (8-bit paths, as the system gives them) ---
    // A file chosen in the strings window; until one is, it reads the main
    // window's file, whichever that is at the time.
    void chooseOwnFile(std::string path)
    {
        ownFile_ = std::move(path);
        ownOperands_.clear();
    }
    // Several files or folders (File > Open folder..., a drop of several
    // files): the next runs read them all, folders walked as
    // quarrow-scan -r walks them. The first one names them in the window.
    void chooseOwnFiles(std::vector<std::string> operands)
    {
        ownFile_ = operands.empty() ? std::string() : operands.front();
        ownOperands_ = std::move(operands);
    }
    const std::vector<std::string>& ownOperands() const { return ownOperands_; }
    bool followsMainWindow() const { return !ownFile_; }
    std::string fileToRead(const std::string& mainWindowFile) const { return ownFile_.value_or(mainWindowFile); }
    // The file whose strings the store holds; empty before the first run.
    const std::string& shownFile() const { return shownFile_; }
    // Following the main window, which now shows another file than the
    // strings shown come from: time to offer a new run.
    bool mainWindowMovedOn(const std::string& mainWindowFile) const;

    // --- The run ---
    static RunCheck checkRun(const std::string& path, const StringsOptions& options);
    // Empties the store and fills it with the strings of `path`, then gives
    // each its script and kinds (marks()). Blocking, for a worker thread
    // while nothing else reads the core; call clearView() first and
    // showAll() after. Keeps the strings found before a cancel or a failure.
    StringsEnd run(const std::string& path, const StringsRunSettings& settings, RunControl& control);
    // The same over several files and folders, one after another into the
    // store, each a source of its own (StringStore::sources()): folders are
    // walked without following links, special files are skipped, and a file
    // or folder that cannot be read is a note while the run goes on.
    StringsEnd runFiles(const std::vector<std::string>& operands, const StringsRunSettings& settings,
                        RunControl& control);
    // Notes of the last run, such as a stream cut off at its limit.
    const std::vector<std::string>& runNotes() const { return runNotes_; }
    // The last run looked inside compressed data: the columns that only
    // such a run fills are shown.
    bool lookedInside() const { return lookedInside_; }
    const StringStore& store() const { return store_; }
    // The scripts and kinds of the last run's strings, counted; empty when
    // the run stopped before they were all marked.
    const StringMarks& marks() const { return marks_; }
    // The last run read charsets: its texts are UTF-8 and its records name
    // their scripts, as quarrow-scan --charset writes them.
    bool readCharsets() const { return readCharsets_; }

    // --- The view: what the table shows ---
    const StringsView& view() const { return view_; }
    // No string, while the store changes.
    void clearView() { view_ = StringsView(); }
    // Every string of the store, in store order, without filter.
    void showAll() { view_ = StringsView::all(store_.count()); }
    // The work from the view shown to one under `sort` and `filter`; it
    // reads the store, so no run may start before it ends.
    StringsViewJob viewJob(const StringsSort& sort, const StringsFilter& filter) const
    {
        return {store_, view_, sort, filter};
    }
    void showView(StringsView view) { view_ = std::move(view); }

    OffsetRadix radix() const { return radix_; }
    void setRadix(OffsetRadix radix) { radix_ = radix; }

    // --- Commands over the rows of the table ---
    // The string on table row `row` as the table writes its offset.
    std::string offsetOf(std::size_t row) const { return offsetText(store_.offset(view_.storeIndex(row)), radix_); }
    // What Copy and Copy with offsets put on the clipboard, to be made on a worker.
    StringsCopy copyShown(bool withOffsets) const { return {store_, view_, radix_, withOffsets}; }
    // The main window's row holding the first byte of the string on table
    // row `row`. `main` is read only when mainScanning is false.
    MainWindowRow mainWindowRow(std::size_t row, const WindowCore& main, bool mainScanning) const;

    // --- Export ---
    // `typed` with the format's extension added when its name has none,
    // as file dialogs add the chosen filter's.
    static std::string exportPath(std::string typed, RecordFormat format);
    StringsExport exportShown(RecordFormat format) const
    {
        return {store_, view_, format, RecordFields{.origins = lookedInside_, .script = readCharsets_}};
    }

private:
    // The operands' files into the store, folders walked.
    StringsEnd scanFiles(const std::vector<std::string>& operands, const StringsRunSettings& settings,
                         RunControl& control);
    // One file into the store, as a source of its own.
    StringsEnd runOne(const std::string& path, const StringsRunSettings& settings, RunControl& control,
                      bool several);

    std::optional<std::string> ownFile_;
    std::vector<std::string> ownOperands_;
    std::string shownFile_;
    StringStore store_;
    std::vector<std::string> runNotes_;
    bool lookedInside_ = false;
    bool readCharsets_ = false;
    StringMarks marks_;
    StringsView view_;
    OffsetRadix radix_ = OffsetRadix::Hex;
};

}  // namespace quarrow::core
