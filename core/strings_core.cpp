/*
 * Fills one StringStore with the strings of one file or of several files and folders, then marks
 * their scripts and kinds, and lets a copy or an export run over a view of that store. A run goes
 * runFiles, then scanFiles (which walks folders when needed), then runOne for each file. runOne
 * feeds a ScanSession into a StoreSink, wrapped in a PlacingStringSink when the input is a mapped
 * image. Marking runs as its own stage only after scanning has ended without a cancel. StringsCopy
 * and StringsExport turn each table row into a store index through their own copy of the view.
 */
#include "core/strings_core.h"

#include "base/messages.h"
#include "core/mapped_input.h"
#include "core/window_core.h"
#include "places/placing_string_sink.h"
#include "walk/folder_walk.h"
#include "io/byte_source.h"
#include "session/scan_session.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace quarrow::core {
namespace {

// Fills the store and passes the "keep going?" question on.
class StoreSink final : public StringSink {
public:
    // before_ is the store's count when this file starts, so progress counts the strings of
    // earlier files too.
    StoreSink(StringStore& store, RunControl& control) : store_(store), control_(control), before_(store.count()) {}

    void found(const FoundString& string) override
    {
        // A piece that continues the last string adds no row.
        if (!continuing_ && store_.count() >= StringsCore::kStringLimit)
            throw Error(std::string(messages::kUnableToInsertLine));
        store_.append(string);
        // This piece's flag decides whether the next found() call can add a row and so must be
        // checked against kStringLimit.
        continuing_ = string.continues;
    }

    bool keepGoing(const ScanProgress& progress) override
    {
        // With 1000 strings from earlier files and 20 found so far in this one, the count reported
        // is 1020.
        control_.report(progress.bytesRead, progress.itemsFound + static_cast<std::int64_t>(before_),
                        progress.totalBytes);
        return !control_.cancelled();
    }

private:
    StringStore& store_;
    RunControl& control_;
    std::size_t before_;  // strings of the files before this one
    bool continuing_ = false;
};

bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    const bool same = std::filesystem::equivalent(a, b, error);
    // When equivalent fails, for example on a path that does not exist, the two paths are compared
    // as written.
    return error ? a == b : same;
}

}  // namespace

bool StringsCore::mainWindowMovedOn(const std::string& mainWindowFile) const
{
    // A new run is offered only when following the main window, something is shown, the main
    // window has a file, and that file is another one.
    return followsMainWindow() && !shownFile_.empty() && !mainWindowFile.empty() &&
           !sameFile(shownFile_, mainWindowFile);
}

RunCheck StringsCore::checkRun(const std::string& path, const StringsOptions& options)
{
    if (path.empty())
        return RunCheck::NoFile;
    // At least one encoding must be chosen, whether single-byte, UTF-16 of either order, or a
    // charset.
    if (!options.single && !options.utf16le && !options.utf16be && options.charsets.empty())
        return RunCheck::NoEncoding;
    return RunCheck::Ready;
}

StringsEnd StringsCore::run(const std::string& path, const StringsRunSettings& settings, RunControl& control)
{
    return runFiles({path}, settings, control);
}

StringsEnd StringsCore::runFiles(const std::vector<std::string>& operands, const StringsRunSettings& settings,
                                 RunControl& control)
{
    shownFile_ = operands.empty() ? std::string() : operands.front();
    lookedInside_ = settings.lookInside.has_value();
    readCharsets_ = !settings.options.charsets.empty();
    runNotes_.clear();
    store_.clear();
    // Marks are reset first so that a cancel before marking ends leaves them empty.
    marks_ = StringMarks();
    StringsEnd end = scanFiles(operands, settings, control);
    // The strings found before the cancel stay in the store, but they are not marked.
    if (end == StringsEnd::Cancelled)
        return end;
    // Scripts and kinds, once the strings are all in: on every core.
    control.planStages(1);
    control.nextStage();
    if (std::optional<StringMarks> marks = markStrings(store_, control))
        marks_ = std::move(*marks);
    else
        end = StringsEnd::Cancelled;
    return end;
}

StringsEnd StringsCore::scanFiles(const std::vector<std::string>& operands, const StringsRunSettings& settings,
                                  RunControl& control)
{
    std::error_code error;
    // One file named alone fails as it always did; among several, a file
    // that fails is a note.
    if (operands.size() == 1 && !std::filesystem::is_directory(operands.front(), error))
        return runOne(operands.front(), settings, control, false);
    FolderWalk walk(operands, {.recursive = true, .followLinks = false});
    while (const std::optional<WalkEntry> entry = walk.next()) {
        if (control.cancelled())
            return StringsEnd::Cancelled;
        switch (entry->kind) {
        case WalkEntry::Kind::Unreadable:
        case WalkEntry::Kind::Loop:
            // Unreadable entries and folder loops become notes and are skipped.
            runNotes_.push_back(entry->path + ": " +
                                (entry->kind == WalkEntry::Kind::Loop ? std::string("a folder loop, not entered again")
                                                                      : messages::ioMessage(entry->error)));
            continue;
        case WalkEntry::Kind::Operand:
        case WalkEntry::Kind::File:
            break;
        }
        // Only Error is caught; the strings this file gave before failing stay in the store.
        try {
            if (runOne(entry->path, settings, control, true) == StringsEnd::Cancelled)
                return StringsEnd::Cancelled;
        } catch (const Error& e) {
            runNotes_.push_back(entry->path + ": " + e.what());
        }
    }
    return StringsEnd::EndOfInput;
}

StringsEnd StringsCore::runOne(const std::string& path, const StringsRunSettings& settings, RunControl& control,
                               bool several)
{
    // Each note is prefixed with the file's path only when several files are read.
    const auto noted = [&](const std::vector<std::string>& notes) {
        for (const std::string& note : notes)
            runNotes_.push_back(several ? path + ": " + note : note);
    };
    // The callback lets opening the input stop once the run is cancelled.
    WindowInput input = openWindowInput(path, settings.mapFiles, [&control] { return !control.cancelled(); });
    noted(input.notes);
    if (input.cancelled)
        return StringsEnd::Cancelled;
    // The source is begun before scanning so that every string appended next belongs to this file.
    store_.beginSource(path, input.places);
    ScanSession session(*input.source, {settings.lookInside});
    StoreSink sink(store_, control);
    // A mapped image: each string in the file holding it, cut at a file's
    // seams, as quarrow-scan --map-files gives them.
    std::optional<PlacingStringSink> inFiles;
    if (input.places)
        inFiles.emplace(sink, *input.places, settings.options.minLength);
    // With a mapped image, strings pass through PlacingStringSink before they reach the store
    // sink.
    StringSink& into = inFiles ? static_cast<StringSink&>(*inFiles) : sink;
    StringsEnd end = StringsEnd::EndOfInput;
    try {
        end = session.scanStrings(settings.options, into);
    } catch (...) {
        // The session's notes are kept even when the scan throws, and the exception is then passed
        // on.
        noted(session.notes());
        throw;
    }
    noted(session.notes());
    return end;
}

std::optional<std::string> StringsCopy::linesOf(std::vector<RowRange> ranges, RunControl& control,
                                                std::size_t& copied) const
{
    // Ranges of a selection may overlap (ctrl-click over a shift-click);
    // joined in order, each row is written once.
    std::sort(ranges.begin(), ranges.end());
    std::size_t total = 0;
    // Both ends of a range are inclusive. Overlapping rows are counted twice here, but this total
    // only scales progress.
    for (const RowRange& range : ranges)
        total += range.second - range.first + 1;
    std::string lines;
    copied = 0;
    // An empty view gives an empty string with copied set to 0.
    if (view_.size() == 0)
        return lines;
    std::size_t next = 0;  // rows below have been written
    for (const RowRange& range : ranges) {
        // The end of the range is clamped to the view's last row.
        const std::size_t last = std::min(range.second, view_.size() - 1);
        // Starting at next skips rows already written: ranges (2,5) and (4,8) write rows 2–5 and
        // then 6–8.
        for (std::size_t row = std::max(range.first, next); row <= last; ++row) {
            if (copied > 0)
                lines += '\n';
            appendLine(lines, row);
            // Every 4096 rows, the loop checks for a cancel and reports progress.
            if (++copied % 4096 == 0) {
                if (control.cancelled())
                    return std::nullopt;
                control.report(copied, static_cast<std::int64_t>(copied), total);
            }
        }
        next = std::max(next, range.second + 1);
    }
    return lines;
}

void StringsCopy::appendLine(std::string& lines, std::size_t row) const
{
    const std::uint32_t i = view_.storeIndex(row);
    if (withOffsets_) {
        lines += offsetText(store_.offset(i), radix_);
        lines += '\t';
    }
    const std::string_view text = store_.text(i);
    // Charset texts are already UTF-8. The other texts take each byte as a Latin-1 character and
    // encode it in UTF-8, so 0xE9 becomes 0xC3 0xA9.
    if (store_.encoding(i) == StringEncoding::Charset) {
        lines += text;
        return;
    }
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            lines += c;
        } else {
            lines += static_cast<char>(0xc0 | (byte >> 6));
            lines += static_cast<char>(0x80 | (byte & 0x3f));
        }
    }
}

MainWindowRow StringsCore::mainWindowRow(std::size_t row, const WindowCore& main, bool mainScanning) const
{
    MainWindowRow outcome;
    const std::uint32_t i = view_.storeIndex(row);
    outcome.offset = store_.offset(i);
    const StringSource* source = store_.sourceOf(i);
    // A string with no source is credited to shownFile_.
    outcome.file = source ? source->path : shownFile_;
    // streamOffset is set only for strings that lie inside a stream.
    if (const std::optional<Origin> origin = store_.origin(i); origin && origin->inStream())
        outcome.streamOffset = origin->decodedOffset;
    // The busy check comes before any read of `main`.
    if (mainScanning) {
        outcome.result = MainWindowRow::Result::MainWindowBusy;
        return outcome;
    }
    // If the main window has no file, or shows another file, the outcome is OtherFile.
    if (main.SourceFile().empty() || !sameFile(main.SourceFile(), outcome.file)) {
        outcome.result = MainWindowRow::Result::OtherFile;
        return outcome;
    }
    // The main window's list indexes its rows with int.
    const std::int64_t held = main.rows().rowForPlace(outcome.offset, outcome.streamOffset);
    // A row out of int range leaves the result as NoRow, with row -1.
    if (held < 0 || held > INT_MAX)
        return outcome;
    outcome.result = MainWindowRow::Result::Found;
    outcome.row = held;
    return outcome;
}

std::string StringsCore::exportPath(std::string typed, RecordFormat format)
{
    const std::size_t slash = typed.rfind('/');
    const std::string_view name = std::string_view(typed).substr(slash == std::string::npos ? 0 : slash + 1);
    // Only the part after the last slash is checked for a dot: "out/data" gains ".csv", while
    // "data.txt" and "out/" stay as they are.
    if (!name.empty() && name.find('.') == std::string_view::npos)
        typed += format == RecordFormat::Csv ? ".csv" : ".jsonl";
    return typed;
}

bool StringsExport::writeTo(BufferedWriter& out, RunControl& control) const
{
    // A mapped image adds the fields quarrow-scan --map-files writes, and
    // several files a last field `path`, as quarrow-scan gives them.
    RecordFields fields = fields_;
    // Place fields are written only when the store comes from a mapped image.
    fields.places = store_.mapped();
    // With more than one source, each record is built here with a path field added, instead of
    // going through StringRecordWriter.
    const bool withPath = store_.sources().size() > 1;
    if (withPath && format_ == RecordFormat::Csv) {
        std::string header = csvHeader(fields);
        // ",path" goes ahead of the header's last two characters, the same place each record's
        // path field takes.
        header.insert(header.size() - 2, ",path");
        out.write(header);
    }
    std::optional<StringRecordWriter> records;
    if (!withPath)
        records.emplace(out, format_, fields);
    std::string record;
    const std::size_t count = view_.size();
    for (std::size_t row = 0; row < count; ++row) {
        // Every 4096 rows, the loop checks for a cancel and reports progress.
        if (row % 4096 == 0) {
            if (control.cancelled())
                return false;
            control.report(row, static_cast<std::int64_t>(row), count);
        }
        const std::uint32_t i = view_.storeIndex(row);
        FoundString found = store_.at(i);
        const FilePlace place = store_.place(i);
        if (fields.places)
            found.place = &place;
        if (!withPath) {
            records->write(found);
            continue;
        }
        record.clear();
        if (format_ == RecordFormat::Csv)
            appendCsvRecord(record, found, fields.script);
        else
            appendJsonRecord(record, found, fields.script);
        // Before the record's end: CR LF in CSV, "}" and LF in JSON.
        std::string field = format_ == RecordFormat::Csv ? "," : ",\"path\":";
        const StringSource* source = store_.sourceOf(i);
        const std::string_view path = source ? std::string_view(source->path) : std::string_view();
        if (format_ == RecordFormat::Csv)
            appendCsvText(field, path);
        else
            appendJsonText(field, path);
        // The path field goes just before the record's last two characters, its ending.
        record.insert(record.size() - 2, field);
        out.write(record);
    }
    // A last report marks the whole view as written.
    control.report(count, static_cast<std::int64_t>(count), count);
    return true;
}

}  // namespace quarrow::core
