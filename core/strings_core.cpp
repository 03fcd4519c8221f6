#include "core/strings_core.h"

#include "base/messages.h"
#include "core/window_core.h"
#include "io/byte_source.h"
#include "session/scan_session.h"

#include <filesystem>
#include <system_error>

namespace quarrow::core {
namespace {

// Fills the store and passes the "keep going?" question on.
class StoreSink final : public StringSink {
public:
    StoreSink(StringStore& store, RunControl& control) : store_(store), control_(control) {}

    void found(const FoundString& string) override
    {
        // A piece that continues the last string adds no row.
        if (!continuing_ && store_.count() >= StringsCore::kStringLimit)
            throw Error(std::string(messages::kUnableToInsertLine));
        store_.append(string);
        continuing_ = string.continues;
    }

    bool keepGoing(const ScanProgress& progress) override
    {
        control_.report(progress.bytesRead, progress.itemsFound, progress.totalBytes);
        return !control_.cancelled();
    }

private:
    StringStore& store_;
    RunControl& control_;
    bool continuing_ = false;
};

bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    const bool same = std::filesystem::equivalent(a, b, error);
    return error ? a == b : same;
}

}  // namespace

bool StringsCore::mainWindowMovedOn(const std::string& mainWindowFile) const
{
    return followsMainWindow() && !shownFile_.empty() && !mainWindowFile.empty() &&
           !sameFile(shownFile_, mainWindowFile);
}

RunCheck StringsCore::checkRun(const std::string& path, const StringsOptions& options)
{
    if (path.empty())
        return RunCheck::NoFile;
    if (!options.single && !options.utf16le && !options.utf16be && options.charsets.empty())
        return RunCheck::NoEncoding;
    return RunCheck::Ready;
}

StringsEnd StringsCore::run(const std::string& path, const StringsRunSettings& settings, RunControl& control)
{
    shownFile_ = path;
    lookedInside_ = settings.lookInside.has_value();
    readCharsets_ = !settings.options.charsets.empty();
    runNotes_.clear();
    store_.clear();
    marks_ = StringMarks();
    const auto file = FileSource::open(path);
    ScanSession session(*file, {settings.lookInside});
    StoreSink sink(store_, control);
    StringsEnd end = StringsEnd::EndOfInput;
    try {
        end = session.scanStrings(settings.options, sink);
    } catch (...) {
        runNotes_ = session.notes();
        throw;
    }
    runNotes_ = session.notes();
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

std::string StringsCore::linesOf(const std::vector<std::size_t>& rows, bool withOffsets) const
{
    std::string lines;
    for (const std::size_t row : rows) {
        if (row >= view_.size())
            continue;
        if (!lines.empty())
            lines += '\n';
        const std::uint32_t i = view_.storeIndex(row);
        if (withOffsets) {
            lines += offsetText(store_.offset(i), radix_);
            lines += '\t';
        }
        const std::string_view text = store_.text(i);
        if (store_.encoding(i) == StringEncoding::Charset) {
            lines += text;
            continue;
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
    return lines;
}

MainWindowRow StringsCore::mainWindowRow(std::size_t row, const WindowCore& main, bool mainScanning) const
{
    MainWindowRow outcome;
    const std::uint32_t i = view_.storeIndex(row);
    outcome.offset = store_.offset(i);
    if (const std::optional<Origin> origin = store_.origin(i); origin && origin->inStream())
        outcome.streamOffset = origin->decodedOffset;
    if (mainScanning) {
        outcome.result = MainWindowRow::Result::MainWindowBusy;
        return outcome;
    }
    if (main.SourceFile().empty() || !sameFile(main.SourceFile(), shownFile_)) {
        outcome.result = MainWindowRow::Result::OtherFile;
        return outcome;
    }
    // The main window's list indexes its rows with int.
    const std::int64_t held = main.rows().rowForPlace(outcome.offset, outcome.streamOffset);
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
    if (!name.empty() && name.find('.') == std::string_view::npos)
        typed += format == RecordFormat::Csv ? ".csv" : ".jsonl";
    return typed;
}

bool StringsExport::writeTo(BufferedWriter& out, RunControl& control) const
{
    StringRecordWriter records(out, format_, fields_);
    const std::size_t count = view_.size();
    for (std::size_t row = 0; row < count; ++row) {
        if (row % 4096 == 0) {
            if (control.cancelled())
                return false;
            control.report(row, static_cast<std::int64_t>(row), count);
        }
        records.write(store_.at(view_.storeIndex(row)));
    }
    control.report(count, static_cast<std::int64_t>(count), count);
    return true;
}

}  // namespace quarrow::core
