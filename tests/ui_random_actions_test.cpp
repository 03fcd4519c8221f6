// Thousands of random user actions on the real window, drawn from a fixed
// seed, each followed by a comparison of what the user can see (and the
// fields behind it) with a plain model of the window's rules written out
// below, byte by byte and row by row. The model shares no code with the
// program, so a fast path that drifts from the rules shows up here.
//
// Longer local runs:
//   QUARROW_RANDOM_SEED=<n>     another seed (the default is fixed)
//   QUARROW_RANDOM_ACTIONS=<n>  how many actions (default 3000)
//   QUARROW_RANDOM_ALL=1        report every disagreement in one line, take
//                               the window's state over and go on, instead
//                               of stopping at the first one

#include "ui/font_size_box.h"
#include "ui/row_list_view.h"
#include "support/form_test.h"
#include "ui/tform1.h"

#include <QCheckBox>
#include <QLabel>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

// 1 checks the window against the rules it followed before the search, open
// and save mends: a search that stops at once still rewrites the line
// indicator, and it looks only while SearchStart < LastLine; a folder opens
// and fails on its first read (LastLine -1); a failed save truncates the
// file it replaces.
#ifndef QUARROW_RANDOM_EARLIER_RULES
#define QUARROW_RANDOM_EARLIER_RULES 0
#endif

namespace fs = std::filesystem;

namespace {

// Set at build time through QUARROW_RANDOM_EARLIER_RULES; each branch on it in WindowModel chooses
// between the two rule sets described there.
constexpr bool kEarlierRules = QUARROW_RANDOM_EARLIER_RULES != 0;
// Used unless QUARROW_RANDOM_SEED parses as a number; a fixed seed makes every run draw the same
// actions in the same order.
constexpr std::uint64_t kDefaultSeed = 20261216;
constexpr int kDefaultActions = 3000;

// The character each symbol check box keeps, CheckBox1 first.
constexpr std::array<char, 32> kSymbols = {' ', '.', ':', '@', '!', '#', '$', '%', '^', '&', '*',
                                           '(', ')', '-', '_', '=', '+', '[', ']', '{', '}', '|',
                                           '\\', '/', '?', '"', '\'', ';', '<', '>', '~', '`'};

// Value of one hex digit in either case, or -1 for any other byte, which numberOf takes as a
// refused number.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A box's text as a 32-bit whole number: leading spaces, a sign, then either
// decimal digits within range, or "$", "x", "X", "0x", "0X" and one to eight
// hex digits taken as the 32 bits. Nothing may follow.
std::optional<std::int64_t> numberOf(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::string rest = text.substr(i);
    std::size_t prefix = 0;
    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X'))
        prefix = 1;
    else if (rest.starts_with("0x") || rest.starts_with("0X"))
        prefix = 2;
    const std::string digits = rest.substr(prefix);
    // "0x", "$", "-" or an empty box leave no digits and are refused.
    if (digits.empty())
        return std::nullopt;
    if (prefix != 0) {
        // More than eight hex digits cannot fit 32 bits, so "$123456789" is refused rather than
        // wrapped.
        if (digits.size() > 8)
            return std::nullopt;
        std::uint32_t bits = 0;
        for (char c : digits) {
            const int d = hexDigit(c);
            if (d < 0)
                return std::nullopt;
            bits = bits * 16 + static_cast<std::uint32_t>(d);
        }
        // Hex is negated in 32 bits: "$FFFFFFEB" gives 0xFFFFFFEB, which as int32 is -21, and
        // "-$15" gives 0x15 negated to the same -21.
        if (negative)
            bits = 0u - bits;
        return static_cast<std::int32_t>(bits);
    }
    std::int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked after every digit so a long digit string can never overflow the 64-bit value;
        // 2^31 itself passes so that "-2147483648" survives until the sign is applied.
        if (value > std::int64_t{1} << 31)
            return std::nullopt;
    }
    value = negative ? -value : value;
    // After the sign: "2147483648" is 2^31 and exceeds INT32_MAX, while "-2147483648" is INT32_MIN
    // and is kept.
    if (value > INT32_MAX)
        return std::nullopt;
    return value;
}

// Every start position of the row, compared with the text over the text's
// length (shorter where the row ends).
bool rowHolds(const std::string& row, const std::string& text)
{
    // Row "abc" with text "bc" matches at p = 1; "cd" compares only "c" at p = 2 and fails, so
    // text running past the row's end never matches. An empty row has no start position and holds
    // nothing, not even empty text.
    for (std::size_t p = 0; p < row.size(); ++p) {
        if (row.compare(p, text.size(), text) == 0)
            return true;
    }
    return false;
}

QString boxText(const std::string& message)
{
    std::string text = message;
    // Byte comparison: "File not found" gains a full stop, but a message ending in ")", which
    // sorts below '.', such as "List index out of bounds (3)", is left alone; an empty message
    // stays empty.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// Bytes made readable for a report: printable ASCII as is, the rest escaped,
// long texts cut in the middle.
QString shown(const std::string& bytes, std::size_t limit = 70)
{
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\\')
            out += "\\\\";
        else if (c >= 32 && c < 127)
            out += char(c);
        else if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    // The cut applies to the escaped text: 35 characters from each end with "..." between, then
    // the raw byte count.
    if (out.size() > limit)
        out = out.substr(0, limit / 2) + "..." + out.substr(out.size() - limit / 2) + " (" +
              std::to_string(bytes.size()) + " bytes)";
    return '"' + QString::fromLatin1(out.data(), qsizetype(out.size())) + '"';
}

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // The whole file as raw bytes; a file that cannot be opened reads as empty.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The window as its rules describe it, one field per thing the user sees.
struct WindowModel {
    // How an opened path behaves: Bytes scans the given bytes, Missing and Folder fail with their
    // own boxes.
    enum class Source { Bytes, Missing, Folder };

    std::vector<std::string> rows;
    // Index of the last row; scan leaves it at rows.size() - 1, but reset clears rows without
    // touching it, which is how the model comes to predict index errors in search and save.
    std::int64_t lastLine = 0;
    // Row the next search begins at; a find moves it one past the found row and newSearch returns
    // it to 0.
    std::int64_t searchStart = 0;
    std::string sourceFile;
    QString button1 = "open file";
    QString button3 = "Save result";
    QString button5 = "search";
    // The number shown after "Line = " in Label2.
    std::int64_t indicator = 0;
    int selected = -1;
    // The list's current row, which the keys move from. It is the selected
    // row, except after a click below the rows: that clears the selection
    // and leaves the current row (and the line indicator) alone.
    int current = -1;
    // Whether the list holds the keyboard focus. Gaining it from a command
    // while it has no current row makes its first row current, unselected.
    bool listFocus = true;
    int fontSize = 8;
    // One flag per kSymbols entry, in the same order as the check boxes, all unticked at start.
    std::array<bool, 32> ticked{};
    std::string edit1;
    // Edit2 holds the row width and edit3 the row limit; both are parsed with numberOf only when a
    // file is opened.
    std::string edit2 = "80";
    std::string edit3 = "30000";
    // Cleared by the test loop before each action, so only that action's boxes are compared.
    QStringList errors;  // the boxes the latest action showed
    QString outcome;     // what the latest command did, for the tally

    bool hasRow(std::int64_t i) const { return i >= 0 && i < std::int64_t(rows.size()); }
    void fail(const std::string& message) { errors += boxText(message); }

    bool keeps(unsigned char b) const
    {
        // Letters and digits are always kept; any other byte only when its symbol box is ticked,
        // so bytes outside kSymbols, such as ',', control bytes or bytes above 127, are always
        // dropped.
        if ((b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'))
            return true;
        for (std::size_t i = 0; i < kSymbols.size(); ++i) {
            if (ticked[i] && static_cast<unsigned char>(kSymbols[i]) == b)
                return true;
        }
        return false;
    }

    // A button or check box clicked takes the focus.
    void press() { listFocus = false; }

    void focusList()
    {
        if (!listFocus && current < 0 && !rows.empty())
            current = 0;
        listFocus = true;
    }

    void open(const std::string& path, Source source, const std::string& bytes)
    {
        // The click takes the focus and the button reads "busy" before the numbers are checked, so
        // a bad number leaves "busy", the old rows and the new SourceFile.
        press();
        sourceFile = path;
        button1 = "busy";
        // edit3 is checked before Edit2, so when both are bad only edit3's box appears.
        const auto maxLines = numberOf(edit3);
        if (!maxLines) {
            outcome = "open: bad number";
            return fail("'" + edit3 + "' is not a valid integer value");
        }
        const auto lineWidth = numberOf(edit2);
        if (!lineWidth) {
            outcome = "open: bad number";
            return fail("'" + edit2 + "' is not a valid integer value");
        }
        // Past the number checks the old rows and selection go in every case, so a missing file or
        // a folder leaves an empty list.
        rows.clear();
        selected = current = -1;
        if (source == Source::Missing) {
            outcome = "open: missing file";
            return fail("File not found");
        }
        if (source == Source::Folder) {
            // Under the current rules a folder leaves LastLine as the previous scan set it.
            if (kEarlierRules)
                lastLine = -1;
            outcome = "open: folder";
            return fail("File access denied");
        }
        scan(bytes, *lineWidth, *maxLines);
        button1 = "finished";
        outcome = rows.size() > 1 ? "open: several rows" : "open: one row";
    }

    void scan(const std::string& bytes, std::int64_t lineWidth, std::int64_t maxLines)
    {
        // Starts at -1 so that the final push below brings it to rows.size() - 1.
        lastLine = -1;
        std::int64_t lineCount = 0;
        std::string row;
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            if (keeps(b))
                row += c;
            const auto length = std::int64_t(row.size());
            // The space test uses the raw byte whether or not spaces are kept; "aaa bbb abc " at
            // width 1 ends aaa, bbb and abc at the spaces. At width -21 or lower every byte, kept
            // or not, ends a row, since a length of 0 already exceeds the width plus 20.
            if ((b == ' ' && length > lineWidth) || length > lineWidth + 20) {
                rows.push_back(row);
                ++lastLine;
                ++lineCount;
                row.clear();
            }
            // Checked after every byte: with a limit of 0 the first ended row already stops the
            // scan, so "aaa bbb" at width 1 gives "aaa" and an empty last row.
            if (lineCount > maxLines)
                break;
        }
        // The row still gathering is always added, even when empty, so every scan yields at least
        // one row.
        rows.push_back(row);
        ++lastLine;
    }

    void reset()
    {
        press();
        // Reset shows capitalised texts, unlike the lower-case ones an open or save sets; LastLine
        // and SearchStart keep their values.
        button1 = "Open File";
        button3 = "Save Result";
        rows.clear();
        selected = current = -1;
        indicator = 0;
    }

    void search()
    {
        press();
        focusList();
        button5 = "busy";
        // The current rules stop at once only when SearchStart is past LastLine, or on LastLine
        // with no row there; with kEarlierRules any SearchStart from LastLine on stops, and the
        // indicator is rewritten from the selection.
        const bool stopAtOnce = kEarlierRules ? searchStart >= lastLine
                                              : searchStart > lastLine || (searchStart == lastLine && !hasRow(searchStart));
        if (stopAtOnce) {
            button5 = "not found";
            if (kEarlierRules)
                indicator = selected;
            outcome = "search: stopped at once";
            return;
        }
        for (std::int64_t i = searchStart;; ++i) {
            // A missing row before LastLine gives the index error: after reset with LastLine 3 and
            // SearchStart 0, row 0 is gone and the box reads "List index out of bounds (0)".
            if (!hasRow(i)) {
                outcome = "search: missing row";
                return fail("List index out of bounds (" + std::to_string(i) + ")");
            }
            if (rowHolds(rows[std::size_t(i)], edit1)) {
                searchStart = i + 1;
                selected = current = int(i);
                button5 = "found/Search again";
                indicator = selected;
                outcome = i == lastLine ? "search: found at LastLine" : "search: found";
                return;
            }
            // Row LastLine itself is still searched; the loop only stops after it.
            if (i >= lastLine)
                break;
        }
        button5 = "not found";
        // A search that ran out keeps the old selection and shows its row, -1 if nothing was
        // selected.
        indicator = selected;
        outcome = "search: ran out";
    }

    void newSearch()
    {
        press();
        searchStart = 0;
        button5 = "search";
        if (!rows.empty())
            selected = current = 0;
        focusList();
        indicator = 0;
    }

    // The bytes the chosen file holds afterwards; nullopt when it is not
    // there. `before` is what the file held, nullopt when it was new.
    std::optional<std::string> save(bool folderExists, const std::optional<std::string>& before)
    {
        press();
        // A missing folder writes nothing, so the caller's expectation is whatever was already
        // there.
        if (!folderExists) {
            outcome = "save: no folder";
            fail("File not found");
            return before;
        }
        button3 = "busy";
        std::string out;
        for (std::int64_t i = 0;; ++i) {
            if (!hasRow(i)) {
                outcome = before ? "save: missing row, over a file" : "save: missing row, new file";
                fail("List index out of bounds (" + std::to_string(i) + ")");
                // On a missing row a new file keeps the rows written so far, while an existing
                // file keeps its old bytes; with kEarlierRules the partial text replaces them.
                return kEarlierRules || !before ? out : *before;
            }
            // Every row, the last one included, ends with CR LF.
            out += rows[std::size_t(i)] + "\r\n";
            if (i >= lastLine)
                break;
        }
        button3 = "finished";
        outcome = before ? "save: over a file" : "save: new file";
        return out;
    }

    void chooseWithMouse(int row)
    {
        // A click on a row gives the list focus directly, so focusList's first-row rule does not
        // come into play.
        listFocus = true;
        choose(row);
    }

    void choose(int row)
    {
        selected = current = row;
        indicator = row;
    }
};

QString latin1(const std::string& s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

std::string toBytes(const QString& s)
{
    return s.toLatin1().toStdString();
}

std::uint64_t envNumber(const char* name, std::uint64_t fallback)
{
    bool ok = false;
    const qulonglong value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

}  // namespace

// Each step, act() updates model_ and drives the window the same way, then fields() lays both side
// by side; a disagreement either fails with report() or, with QUARROW_RANDOM_ALL, is logged
// through summary() and model_ is resynchronised by takeOverWindowState().
class UiRandomActionsTest : public quarrow::testing::FormTest {
    Q_OBJECT

private:
    struct Field {
        QString name;
        QString model;
        QString window;
        // Compared as display strings, so both sides must be formatted alike.
        bool differs() const { return model != window; }
    };

    std::mt19937_64 rng_;
    WindowModel model_;
    // The last ten action descriptions, for the report.
    std::deque<QString> history_;
    // Filled by save() and cleared at the start of every step, so file checks cover only the step
    // that saved.
    std::vector<Field> fileFields_;  // what the latest save left on disk
    // At most 40 pieces, gathered from successful scans and drawn by searchText so a later search
    // may look for text from an older file.
    std::vector<std::string> rowPieces_;  // bits of rows of earlier scans
    // Count per outcome string, printed at the end to show which rules the run actually reached.
    std::map<QString, int> tally_;

    fs::path inputs_;
    fs::path saves_;
    fs::path folder_;
    fs::path fifo_;
    // Bytes last written into each of the six input slots.
    std::vector<std::string> inputBytes_;
    // Names in saves_ the model expects to find on disk.
    std::set<std::string> savedNames_;
    int nextSave_ = 0;

    // --- random choices -------------------------------------------------
    int below(int n) { return n <= 0 ? 0 : int(rng_() % std::uint64_t(n)); }
    // below(100) < p is true for p of the 100 equally likely values.
    bool percent(int p) { return below(100) < p; }
    template <typename T, std::size_t N>
    const T& pick(const T (&items)[N])
    {
        return items[below(int(N))];
    }

    std::string randomContent(std::size_t size)
    {
        // Weights of letters, spaces, full stops and any byte at all.
        static constexpr int kStyles[][4] = {{60, 15, 10, 15}, {20, 5, 5, 70}, {40, 40, 5, 15}, {30, 10, 30, 30}};
        // One of four mixes per file; the second gives 70% arbitrary bytes, the third 40% spaces.
        const int* weights = kStyles[below(4)];
        std::string bytes;
        bytes.reserve(size);
        while (bytes.size() < size) {
            int r = below(100);
            // Walks the cumulative weights: with {60, 15, 10, 15}, r = 65 leaves 5 after letters,
            // goes negative at spaces, and a space is added.
            if ((r -= weights[0]) < 0)
                bytes += char((percent(50) ? 'a' : 'A') + below(26));
            else if ((r -= weights[1]) < 0)
                bytes += ' ';
            else if ((r -= weights[2]) < 0)
                bytes += '.';
            else
                bytes += char(below(256));
        }
        return bytes;
    }

    std::size_t randomSize()
    {
        static constexpr std::size_t kEdges[] = {999, 1000, 1001, 2000, 2999, 3000};
        // Cases 2 to 4 stay under 300 bytes, 5 to 7 under 3001 and case 9 under 120; case 0 gives
        // an empty file, 1 a size of 1 to 20, and 8 a size from kEdges.
        switch (below(10)) {
        case 0: return 0;
        case 1: return 1 + std::size_t(below(20));
        case 2: case 3: case 4: return std::size_t(below(300));
        case 5: case 6: case 7: return std::size_t(below(3001));
        case 8: return pick(kEdges);
        default: return std::size_t(below(120));
        }
    }

    std::string searchText()
    {
        const int r = below(100);
        const auto& rows = model_.rows;
        // 30%: the previous text again, as pressing "search" twice does.
        if (r < 30)
            return model_.edit1;  // press again
        if (r < 60 && !rows.empty()) {
            // Rows at and just after SearchStart make finds likely.
            const std::int64_t near = model_.searchStart + below(4);
            const std::string& row = percent(50) && model_.hasRow(near) ? rows[std::size_t(near)]
                                                                      : rows[std::size_t(below(int(rows.size())))];
            if (row.empty() || percent(10))
                return row;
            const int start = below(int(row.size()));
            // A piece of 1 to 10 bytes inside the row; row.size() - start is at least 1, so below
            // never gets 0.
            return row.substr(std::size_t(start), std::size_t(1 + below(std::min(10, int(row.size()) - start))));
        }
        if (r < 70 && !rowPieces_.empty())
            return rowPieces_[std::size_t(below(int(rowPieces_.size())))];
        // Reached by r 70 to 77, or by lower draws whose rows or pieces were empty: the empty
        // search text.
        if (r < 78)
            return {};
        if (r < 86 && !rows.empty()) {
            // Swaps the case of up to six bytes, so the text differs from the row only by case.
            std::string flipped = rows[std::size_t(below(int(rows.size())))].substr(0, 6);
            for (char& c : flipped) {
                if (std::isalpha(static_cast<unsigned char>(c)))
                    c = char(std::islower(static_cast<unsigned char>(c)) ? std::toupper(c) : std::tolower(c));
            }
            return flipped;
        }
        if (r < 93)
            return percent(50) ? "," : "Q,Q";  // a comma is never kept
        // Longer than any row the default width 80 can give, which ends rows at 101 bytes.
        return std::string(std::size_t(102 + below(60)), 'a');  // longer than any row of the default width
    }

    std::string widthText()
    {
        static constexpr const char* kValid[] = {"80", "1", "0", "2", "5", "10", "30", "-1", "-5", "-20", "-21",
                                                 "-22", "-2147483648", "$10", "0x20", "x8", "X1F", "-$15",
                                                 "$FFFFFFEB", "+3", " 7", "  12", "0X0A", "007"};
        static constexpr const char* kInvalid[] = {"", " ", "abc", "12 ", "1.5", "0x", "$", "x", "--1", "+-1",
                                                   "2147483648", "-2147483649", "$123456789", "1e3", "0x1g"};
        const int r = below(100);
        // 35% a plain decimal from -30 to 150, 55% a listed valid text and 10% one numberOf
        // refuses.
        if (r < 35)
            return std::to_string(below(181) - 30);
        return r < 90 ? pick(kValid) : pick(kInvalid);
    }

    std::string maxLinesText()
    {
        static constexpr const char* kValid[] = {"30000", "0", "1", "2", "3", "5", "10", "-1", "-7", "$A",
                                                 "0x3", "x0", "-0", "+4", " 2", "0x7FFFFFFF", "$80000000",
                                                 "2147483647", "-2147483648"};
        static constexpr const char* kInvalid[] = {"", "abc", "3 ", "2.0", "0x", "$", "--1", "2147483648",
                                                   "$123456789", "1e3"};
        const int r = below(100);
        // Plain decimals here run from -3 to 40, small enough for row limits to cut real files
        // short.
        if (r < 35)
            return std::to_string(below(44) - 3);
        return r < 90 ? pick(kValid) : pick(kInvalid);
    }

    // --- the actions ----------------------------------------------------
    void click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }

    QString openPath(const std::string& path, WindowModel::Source source, const std::string& bytes)
    {
        model_.open(path, source, bytes);
        dialogs_.openAnswers.push_back(QString::fromStdString(path));
        click(form_->Button1);
        // Taken from the window when a progress dialog stole activation, since the model cannot
        // predict those.
        if (!form_->isActiveWindow()) {
            // A scan slowed down by a busy machine showed its progress window,
            // which took the activation and the keyboard focus with it. Which
            // row the list then calls current is the platform's business.
            form_->activateWindow();
            if (!QTest::qWaitForWindowActive(form_.get()))
                tally_["harness: window stayed inactive"]++;
            model_.listFocus = form_->ListBox1->hasFocus();
            model_.current = form_->ListBox1->currentIndex().isValid() ? form_->ListBox1->currentIndex().row() : -1;
            tally_["scan showed its progress"]++;
        }
        if (model_.button1 == "finished") {
            // Up to three tries, skipping empty rows, each taking a piece of up to six bytes,
            // shorter at the row's end.
            for (int i = 0; i < 3 && !model_.rows.empty(); ++i) {
                const std::string& row = model_.rows[std::size_t(below(int(model_.rows.size())))];
                if (row.empty())
                    continue;
                const int start = below(int(row.size()));
                const std::string piece = row.substr(std::size_t(start), std::size_t(1 + below(6)));
                // Once 40 pieces are held, a new one replaces a random one.
                if (rowPieces_.size() < 40)
                    rowPieces_.push_back(piece);
                else
                    rowPieces_[std::size_t(below(40))] = piece;
            }
        }
        return QStringLiteral("open %1 (%2 bytes; Edit2 '%3', edit3 '%4')")
            .arg(QString::fromStdString(fs::path(path).filename().string()))
            .arg(bytes.size())
            .arg(latin1(model_.edit2), latin1(model_.edit3));
    }

    QString openGenerated()
    {
        const std::size_t slot = std::size_t(below(int(inputBytes_.size())));
        const fs::path path = inputs_ / ("input" + std::to_string(slot));
        // The slot is rewritten when its file is missing and 35% of the time otherwise, so
        // identical bytes are also reopened.
        if (!fs::exists(path) || percent(35)) {
            inputBytes_[slot] = randomContent(randomSize());
            std::ofstream(path, std::ios::binary) << inputBytes_[slot];
        }
        return openPath(path.string(), WindowModel::Source::Bytes, inputBytes_[slot]);
    }

    // The FIFO's writer connects before the scan opens it, writes once (the
    // reader sees all of it or none yet) and closes, at once or after a
    // pause the scan has to wait through. A reader the test holds keeps the pipe
    // and its bytes alive meanwhile, so the scan finds the same bytes
    // whichever side comes first.
    QString openFifo()
    {
        const std::string bytes = randomContent(std::size_t(below(200)));
        // The non-blocking reader opened first lets the non-blocking write-only open succeed,
        // which POSIX refuses while no reader exists, and keeps the pipe open.
        const int keeper = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const int writer = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (keeper < 0 || writer < 0) {
            if (keeper >= 0)
                ::close(keeper);
            if (writer >= 0)
                ::close(writer);
            tally_["harness: FIFO not opened"]++;
            return "FIFO could not be opened (skipped)";
        }
        // Now and then long enough for the scan to show its progress.
        const int pauseMs = percent(8) ? 400 : below(3) * 2;
        std::thread feed([writer, bytes, pauseMs, this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            // Under 200 bytes, below PIPE_BUF, so the write lands whole; a short write is only
            // flagged here, as test macros cannot fail from this thread, and is checked after the
            // run.
            if (::write(writer, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
                fifoShortWrite_ = true;
            ::close(writer);
        });
        const QString what = openPath(fifo_.string(), WindowModel::Source::Bytes, bytes);
        // Joined before the keeper closes, so the bytes stay in the pipe until the scan has read
        // them.
        feed.join();
        ::close(keeper);
        return what + (pauseMs ? QStringLiteral(" (FIFO, writer pauses %1 ms)").arg(pauseMs) : QStringLiteral(" (FIFO)"));
    }
    bool fifoShortWrite_ = false;

    QString cancelOpen()
    {
        model_.press();
        // An empty answer is a cancelled dialog; the model records only that the button took the
        // focus.
        dialogs_.openAnswers.push_back(QString());
        click(form_->Button1);
        return "open, cancelled";
    }

    QString reset()
    {
        model_.reset();
        click(form_->Button4);
        return "reset";
    }

    QString search()
    {
        model_.edit1 = searchText();
        form_->Edit1->setText(latin1(model_.edit1));
        model_.search();
        click(form_->Button5);
        return "search " + shown(model_.edit1, 40);
    }

    QString newSearch()
    {
        model_.newSearch();
        click(form_->Button6);
        return "new search";
    }

    QString save()
    {
        // 0 cancels the dialog, 5 aims into a missing folder, 1 and 2 make a new file, 3 and 4
        // reuse a saved name when one exists.
        const int kind = below(6);
        if (kind == 0) {
            model_.press();
            dialogs_.saveAnswers.push_back(QString());
            click(form_->Button3);
            return "save, cancelled";
        }
        if (kind == 5) {
            const fs::path path = saves_ / "no-such-folder" / "x.txt";
            model_.save(false, std::nullopt);
            dialogs_.saveAnswers.push_back(QString::fromStdString(path.string()));
            click(form_->Button3);
            return "save into a missing folder";
        }
        std::string name;
        std::optional<std::string> before;
        if (kind <= 2 || savedNames_.empty()) {
            name = "saved" + std::to_string(nextSave_++) + ".txt";
        } else {
            auto it = savedNames_.begin();
            std::advance(it, below(int(savedNames_.size())));
            name = *it;
            // Half the time the old file is first filled with random bytes, so a failed save over
            // it can be told from an earlier save.
            if (percent(50))
                std::ofstream(saves_ / name, std::ios::binary) << randomContent(std::size_t(below(60)));
            before = readBytes(saves_ / name);
        }
        const fs::path path = saves_ / name;
        // The model's expectation is fixed before the click, from the bytes read just above.
        const std::optional<std::string> expected = model_.save(true, before);
        if (expected)
            savedNames_.insert(name);
        dialogs_.saveAnswers.push_back(QString::fromStdString(path.string()));
        click(form_->Button3);
        const std::optional<std::string> actual =
            fs::exists(path) ? std::optional<std::string>(readBytes(path)) : std::nullopt;
        fileFields_.push_back({"file " + QString::fromStdString(name), expected ? shown(*expected) : "(none)",
                               actual ? shown(*actual) : "(none)"});
        return QStringLiteral("save to %1 (%2)")
            .arg(QString::fromStdString(name), before ? "existing, " + QString::number(before->size()) + " bytes" : "new");
    }

    QString typeNumber(QLineEdit* box, std::string& modelText, const std::string& text)
    {
        modelText = text;
        // Cleared and then typed key by key, so the text passes through the box's own key
        // handling.
        box->clear();
        QTest::keyClicks(box, latin1(text));
        return QStringLiteral("%1 := '%2'").arg(box->objectName(), latin1(text));
    }

    QString toggleSymbol()
    {
        // Half the picks go to the first two boxes, space and full stop, the symbols randomContent
        // produces most.
        const int i = percent(50) ? below(2) : below(32);
        model_.ticked[std::size_t(i)] = !model_.ticked[std::size_t(i)];
        model_.press();
        QCheckBox* box = form_->CheckBoxes[std::size_t(i)];
        // On the tick mark itself, at the box's left.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(7, box->height() / 2));
        return QStringLiteral("CheckBox%1 (%2) %3")
            .arg(i + 1)
            .arg(QChar(kSymbols[std::size_t(i)]))
            .arg(model_.ticked[std::size_t(i)] ? "ticked" : "unticked");
    }

    QString fontSize()
    {
        auto* box = form_->SpinEdit1;
        if (percent(50)) {
            // 8 to 16, set directly on the box.
            const int value = 8 + below(9);
            model_.fontSize = value;
            box->setValue(value);
            return QStringLiteral("font size := %1").arg(value);
        }
        const bool up = percent(50);
        // Arrow keys step by one and stop at 8 and 16; the model clamps the same way.
        model_.fontSize = std::clamp(model_.fontSize + (up ? 1 : -1), 8, 16);
        QTest::keyClick(box, up ? Qt::Key_Up : Qt::Key_Down);
        return up ? "font size up" : "font size down";
    }

    QString clickRow()
    {
        auto* list = form_->ListBox1;
        const int count = int(model_.rows.size());
        // Rows are taken as 14 pixels high; fit is how many of them the viewport holds.
        const int fit = list->viewport()->height() / 14;
        if (count == 0 || (count < fit && percent(15))) {
            model_.selected = -1;
            model_.listFocus = true;
            // Only when all rows fit, or there are none, does count * 14 + 7 land below the last
            // row inside the viewport; the model clears the selection and focuses the list but
            // keeps current and the indicator.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, count * 14 + 7));
            return "click below the rows";
        }
        const int row = below(count);
        const QModelIndex index = list->model()->index(row, 0);
        // Scrolled into view first so visualRect gives a point the click can reach.
        list->scrollTo(index);
        model_.chooseWithMouse(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        return QStringLiteral("click row %1").arg(row);
    }

    // A key moves from the current row; one that leaves it where it is
    // changes nothing, even when that row is not selected.
    QString listKey()
    {
        static constexpr Qt::Key kKeys[] = {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End};
        const Qt::Key key = pick(kKeys);
        const int count = int(model_.rows.size());
        const int now = model_.current;
        if (count > 0) {
            // Down from -1 and Up with no current row both go to row 0; Home goes to 0 and End to
            // count - 1.
            int target = key == Qt::Key_Down ? now + 1 : key == Qt::Key_Up ? (now < 0 ? 0 : now - 1)
                                                     : key == Qt::Key_Home ? 0
                                                                           : count - 1;
            // Clamping keeps Down on the last row and Up on row 0, where target equals now and
            // nothing changes.
            target = std::clamp(target, 0, count - 1);
            if (target != now)
                model_.choose(target);
        }
        QTest::keyClick(form_->ListBox1, key);
        return "key " + QKeySequence(key).toString() + " in the list";
    }

    QString act()
    {
        // Between two user actions the event loop runs: the list lays its
        // rows out and its scroll range follows the row count.
        QCoreApplication::processEvents();
        // Cleared so actions that set no outcome, such as typing or clicks, are not tallied.
        model_.outcome.clear();
        const int r = below(100);
        // The mix: 18% a generated file, 2% each for the empty file, a missing file, the FIFO and
        // the folder, 2% a cancelled open, then reset 4%, search 22%, new search 6%, save 6%,
        // width 6%, row limit 4%, symbols 5%, font 3%, row clicks 10% and list keys 6%.
        if (r < 18) return openGenerated();
        if (r < 20) return openPath((inputs_ / "empty").string(), WindowModel::Source::Bytes, {});
        if (r < 22) return openPath((inputs_ / "missing").string(), WindowModel::Source::Missing, {});
        if (r < 24) return fifo_.empty() ? openGenerated() : openFifo();
        if (r < 26) return openPath(folder_.string(), WindowModel::Source::Folder, {});
        if (r < 28) return cancelOpen();
        if (r < 32) return reset();
        if (r < 54) return search();
        if (r < 60) return newSearch();
        if (r < 66) return save();
        if (r < 72) return typeNumber(form_->Edit2, model_.edit2, widthText());
        if (r < 76) return typeNumber(form_->edit3, model_.edit3, maxLinesText());
        if (r < 81) return toggleSymbol();
        if (r < 84) return fontSize();
        if (r < 94) return clickRow();
        return listKey();
    }

    // --- comparing ------------------------------------------------------
    std::vector<Field> fields(std::size_t errorsBefore) const
    {
        std::vector<Field> out;
        // The store's own rows are compared, not only what the list displays.
        const quarrow::RowStore& store = form_->core().rows();
        auto* list = form_->ListBox1;
        const int shownCount = list->model()->rowCount();
        const QString modelCount = QString::number(model_.rows.size());
        out.push_back({"rows", modelCount,
                       store.rowCount() == shownCount ? QString::number(store.rowCount())
                                                      : QStringLiteral("%1 (the list shows %2)").arg(store.rowCount()).arg(shownCount)});
        const std::int64_t common = std::min<std::int64_t>(std::int64_t(model_.rows.size()), store.rowCount());
        // Only the first differing row is reported, to keep the report short.
        for (std::int64_t i = 0; i < common; ++i) {
            const std::string_view row = store.row(i);
            if (model_.rows[std::size_t(i)] != row) {
                out.push_back({QStringLiteral("row %1").arg(i), shown(model_.rows[std::size_t(i)]),
                               shown(std::string(row))});
                break;
            }
        }
        // What the list itself shows, at the ends and at the selection.
        for (const int i : {0, shownCount - 1, list->selectedRow()}) {
            // Indices the model lacks are skipped; the row count field already shows that
            // difference.
            if (i < 0 || i >= shownCount || !model_.hasRow(i))
                continue;
            const QString text = list->model()->index(i, 0).data().toString();
            if (text != latin1(model_.rows[std::size_t(i)]))
                out.push_back({QStringLiteral("row %1 as shown").arg(i), shown(model_.rows[std::size_t(i)]),
                               shown(toBytes(text))});
        }
        out.push_back({"LastLine", QString::number(model_.lastLine), QString::number(form_->core().LastLine())});
        out.push_back({"SearchStart", QString::number(model_.searchStart), QString::number(form_->core().SearchStart())});
        out.push_back({"SourceFile", latin1(model_.sourceFile), QString::fromStdString(form_->core().SourceFile())});
        out.push_back({"Button1", model_.button1, form_->Button1->text()});
        out.push_back({"Button3", model_.button3, form_->Button3->text()});
        out.push_back({"Button5", model_.button5, form_->Button5->text()});
        out.push_back({"Label2", QStringLiteral("Line = %1").arg(model_.indicator), form_->Label2->text()});
        out.push_back({"selected row", QString::number(model_.selected), QString::number(list->selectedRow())});
        out.push_back({"current row", QString::number(model_.current), QString::number(list->currentIndex().isValid() ? list->currentIndex().row() : -1)});
        out.push_back({"list focus", model_.listFocus ? "yes" : "no", list->hasFocus() ? "yes" : "no"});
        out.push_back({"font size", QString::number(model_.fontSize), QString::number(list->font().pointSize())});
        QString ticked;
        QString boxes;
        for (std::size_t i = 0; i < kSymbols.size(); ++i) {
            ticked += model_.ticked[i] ? QChar(kSymbols[i]) : QChar('_');
            boxes += form_->CheckBoxes[i]->isChecked() ? QChar(kSymbols[i]) : QChar('_');
        }
        out.push_back({"ticked", ticked, boxes});
        out.push_back({"Edit1", shown(model_.edit1), shown(toBytes(form_->Edit1->text()))});
        out.push_back({"Edit2", shown(model_.edit2), shown(toBytes(form_->Edit2->text()))});
        out.push_back({"edit3", shown(model_.edit3), shown(toBytes(form_->edit3->text()))});
        QStringList boxesShown;
        for (std::size_t i = errorsBefore; i < dialogs_.errors.size(); ++i) {
            const auto& box = dialogs_.errors[i];
            // A box with the program's own title shows its text only; any other title appears in
            // brackets so it stands out.
            boxesShown += box.title == programTitle_ ? box.text : "[" + box.title + "] " + box.text;
        }
        out.push_back({"error boxes", model_.errors.join(" | "), boxesShown.join(" | ")});
        out.insert(out.end(), fileFields_.begin(), fileFields_.end());
        // The folder listing is compared only on steps that saved.
        if (!fileFields_.empty()) {
            QStringList present;
            for (const auto& entry : fs::directory_iterator(saves_))
                present += QString::fromStdString(entry.path().filename().string());
            present.sort();
            QStringList expected;
            for (const auto& name : savedNames_)
                expected += QString::fromStdString(name);
            expected.sort();
            out.push_back({"save folder", expected.join(' '), present.join(' ')});
        }
        return out;
    }

    QString report(const std::vector<Field>& all, int step, int actions) const
    {
        // The repeat line gives the failing step as the action count, so a rerun stops right after
        // it.
        QString text = QStringLiteral("\nWindow and model disagree after action %1 of %2, seed %3 (%4 rules).\n"
                                      "Again: QUARROW_RANDOM_SEED=%3 QUARROW_RANDOM_ACTIONS=%1\nLast actions:\n")
                           .arg(step)
                           .arg(actions)
                           .arg(seed_)
                           .arg(kEarlierRules ? "earlier" : "mended");
        for (const QString& line : history_)
            text += "  " + line + "\n";
        // Negative widths left-align the columns to 16 and 40 characters.
        text += QStringLiteral("  %1 %2 %3\n").arg("field", -16).arg("model", -40).arg("window");
        for (const Field& f : all)
            text += QStringLiteral("%1 %2 %3 %4\n").arg(f.differs() ? "*" : " ").arg(f.name, -16).arg(f.model, -40).arg(f.window);
        return text;
    }

    QString summary(const std::vector<Field>& all) const
    {
        QStringList parts;
        for (const Field& f : all) {
            if (f.differs())
                parts += QStringLiteral("%1: model %2, window %3").arg(f.name, f.model, f.window);
        }
        // history_.back() is the action just taken.
        return history_.back() + " [" + model_.outcome + "] -> " + parts.join("; ");
    }

    // After a reported disagreement the run goes on from what the window shows.
    void takeOverWindowState()
    {
        const quarrow::RowStore& store = form_->core().rows();
        model_.rows.clear();
        for (std::int64_t i = 0; i < store.rowCount(); ++i)
            model_.rows.emplace_back(store.row(i));
        model_.lastLine = form_->core().LastLine();
        model_.searchStart = form_->core().SearchStart();
        model_.sourceFile = form_->core().SourceFile();
        model_.button1 = form_->Button1->text();
        model_.button3 = form_->Button3->text();
        model_.button5 = form_->Button5->text();
        // mid(7) skips "Line = ", seven characters, leaving the number.
        model_.indicator = form_->Label2->text().mid(7).toLongLong();
        model_.selected = form_->ListBox1->selectedRow();
        model_.current = form_->ListBox1->currentIndex().isValid() ? form_->ListBox1->currentIndex().row() : -1;
        model_.listFocus = form_->ListBox1->hasFocus();
        model_.fontSize = form_->ListBox1->font().pointSize();
        for (std::size_t i = 0; i < kSymbols.size(); ++i)
            model_.ticked[i] = form_->CheckBoxes[i]->isChecked();
        savedNames_.clear();
        // Rebuilt from the disk, so later file checks start from what is really there.
        for (const auto& entry : fs::directory_iterator(saves_)) {
            if (entry.is_regular_file())
                savedNames_.insert(entry.path().filename().string());
        }
    }

    std::uint64_t seed_ = kDefaultSeed;
    QString programTitle_;

private slots:
    void init() { showNewForm(); }
    void cleanup() { form_.reset(); }

    void randomActionsAgreeWithTheModel()
    {
        seed_ = envNumber("QUARROW_RANDOM_SEED", kDefaultSeed);
        const int actions = int(envNumber("QUARROW_RANDOM_ACTIONS", kDefaultActions));
        const bool reportAll = qEnvironmentVariableIntValue("QUARROW_RANDOM_ALL") != 0;
        rng_.seed(seed_);
        // Boxes titled with the program's name are compared by text alone, so the title is taken
        // from the executable's base name.
        programTitle_ = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();

        inputs_ = dir_.path() / "inputs";
        saves_ = dir_.path() / "saves";
        folder_ = dir_.path() / "folder";
        for (const fs::path& p : {inputs_, saves_, folder_})
            fs::create_directory(p);
        // Created once; opening it gives a single empty row.
        std::ofstream(inputs_ / "empty", std::ios::binary).flush();
        // Six input slots, empty until first used.
        inputBytes_.assign(6, {});
        fifo_ = dir_.path() / "fifo";
        // When mkfifo fails, fifo_ is cleared and act() opens a generated file instead.
        if (::mkfifo(fifo_.c_str(), 0600) != 0) {
            qWarning("no FIFO here; its opens become ordinary ones");
            fifo_.clear();
        }

        int disagreements = 0;
        for (int step = 1; step <= actions; ++step) {
            // Boxes from earlier steps are skipped by index rather than cleared.
            const std::size_t errorsBefore = dialogs_.errors.size();
            model_.errors.clear();
            fileFields_.clear();
            const QString what = act();
            history_.push_back(QStringLiteral("#%1 %2").arg(step).arg(what));
            if (history_.size() > 10)
                history_.pop_front();
            if (!model_.outcome.isEmpty())
                tally_[model_.outcome]++;
            const std::vector<Field> all = fields(errorsBefore);
            if (std::none_of(all.begin(), all.end(), [](const Field& f) { return f.differs(); }))
                continue;
            // By default the first disagreement ends the test with the full report.
            if (!reportAll)
                QFAIL(qPrintable(report(all, step, actions)));
            ++disagreements;
            qWarning().noquote() << summary(all);
            // Going on from the window's state keeps one disagreement from repeating at every
            // later step.
            takeOverWindowState();
        }
        QVERIFY2(!fifoShortWrite_, "a FIFO writer could not write its bytes at once");

        QStringList counts;
        for (const auto& [outcome, count] : tally_)
            counts += QStringLiteral("%1 %2").arg(outcome).arg(count);
        qInfo().noquote() << QStringLiteral("%1 actions, seed %2, %3 rules: ").arg(actions).arg(seed_).arg(kEarlierRules ? "earlier" : "mended")
                                 + counts.join(", ");
        // With QUARROW_RANDOM_ALL the run fails only here, after every disagreement has been
        // logged.
        QCOMPARE(disagreements, 0);
    }
};

QTEST_MAIN(UiRandomActionsTest)
#include "ui_random_actions_test.moc"
