// The strings window: opened with Ctrl+T beside the main window, its run
// with progress and Cancel, the filter, sorting, copying, export and the
// jump to the main window's row, driven on the real widgets.

#include "core/string_matcher.h"
#include "core/strings_columns.h"
#include "support/form_test.h"
#include "support/open_fifo.h"
#include "ui/found_window.h"
#include "ui/recent_files.h"
#include "ui/strings_encodings_box.h"
#include "ui/row_list_view.h"
#include "ui/strings_table_model.h"
#include "ui/strings_table_view.h"
#include "ui/strings_window.h"
#include "ui/tform1.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

using quarrow::testing::OpenFifo;
using quarrow::ui::StringsWindow;

namespace {

using namespace std::string_literals;

// The table's columns after a run that did not look inside compressed data
// (the columns of one that did are hidden before the text).
enum Column : int {
    OffsetColumn = quarrow::core::kOffsetColumn,
    EncodingColumn = quarrow::core::kEncodingColumn,
    LengthColumn = quarrow::core::kLengthColumn,
    ScriptColumn = quarrow::core::kScriptColumn,
    KindColumn = quarrow::core::kKindColumn,
    // Inflated offset and Container show only after a run that looked inside.
    TextColumn = quarrow::core::kTextColumn - 2,
};

// Offsets: alpha 0, Beta 6, gamma99 11, ALPHABET 19; "wide" in UTF-16LE at 28.
const std::string kSample = "alpha\0Beta\0gamma99\0ALPHABET\0w\0i\0d\0e\0\0\0"s;

// Sentences in six scripts, each in UTF-8 and then in UTF-16LE, between
// bytes that are no text in either.
struct ScriptSample {
    const char* script;  // the Script column's word
    const char* utf8;
};
const ScriptSample kScriptSamples[] = {
    {"Cyrillic", "Не удалось открыть файл"},
    {"Greek", "Αδυναμία ανοίγματος αρχείου"},
    {"Hiragana", "ファイルを開けません"},
    {"Han", "无法打开文件，请检查权限"},
    {"Hangul", "파일을 열 수 없습니다"},
    {"Arabic", "تعذر فتح الملف المطلوب"},
};
const std::string kJunk = "\0\0\0\0\x01\0\0\0"s;

std::string utf16le(const char* utf8)
{
    const QString text = QString::fromUtf8(utf8);
    std::string bytes;
    for (const QChar c : text) {
        bytes += static_cast<char>(c.unicode() & 0xff);
        bytes += static_cast<char>(c.unicode() >> 8);
    }
    return bytes;
}

std::string scriptsFile()
{
    std::string bytes = kJunk;
    for (const ScriptSample& sample : kScriptSamples)
        bytes += sample.utf8 + kJunk + utf16le(sample.utf8) + kJunk;
    return bytes;
}

// Strings with things to find: a web address (whose host is a domain too),
// an e-mail address, an IPv4 address, and one with none.
const std::string kFindsSample = "see https://example.com/docs now\0mail bob@example.org please\0"
                                 "plain words here\0host 192.168.1.20 is up\0write to bob@example.org\0"s;

}  // namespace

class UiStringsWindowTest : public quarrow::testing::FormTest {
    Q_OBJECT

private:
    StringsWindow* strings_ = nullptr;
    quarrow::testing::TempDir largeDir_;

    // Ctrl+T on the main window, as the user presses it.
    StringsWindow* openWindow()
    {
        QTest::keyClick(form_->windowHandle(), Qt::Key_T, Qt::ControlModifier);
        auto* window = form_->findChild<StringsWindow*>("StringsWindow");
        if (window)
            (void)QTest::qWaitForWindowExposed(window);
        return window;
    }
    // The main window opens `bytes` as a file; the strings window runs on it.
    void runOnMainWindowsFile(const std::string& bytes)
    {
        dialogs_.openAnswers.push_back(QString::fromStdString(dir_.write("sample.bin", bytes)));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        strings_ = openWindow();
        QVERIFY(strings_);
        QTest::mouseClick(strings_->runButton, Qt::LeftButton);
    }
    // The same with the printable character set, as addresses need.
    void runPrintableOn(const std::string& bytes)
    {
        dialogs_.openAnswers.push_back(QString::fromStdString(dir_.write("sample.bin", bytes)));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        strings_ = openWindow();
        QVERIFY(strings_);
        strings_->characterSetBox->setCurrentIndex(1);
        QTest::mouseClick(strings_->runButton, Qt::LeftButton);
    }
    // Sorts and filters run off the window's thread: their result first.
    bool settled() const
    {
        return QTest::qWaitFor([this] { return !strings_->viewBusy(); }, 20'000);
    }
    QStringList column(int c) const
    {
        if (!settled())
            return {"<still busy>"};
        QStringList texts;
        const QAbstractItemModel* model = strings_->table->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, c).data().toString();
        return texts;
    }
    QStringList shownTexts() const { return column(TextColumn); }
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect rect = strings_->table->visualRect(strings_->table->model()->index(row, 0));
        QTest::mouseClick(strings_->table->viewport(), Qt::LeftButton, modifiers, rect.center());
    }
    void clickHeader(int section)
    {
        QHeaderView* header = strings_->table->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(settled());
    }
    // A million strings of printable words, every other one ending in "!"
    // (the case that makes a backtracking engine try every split), written
    // once; the window runs on it with the printable character set.
    void openLargeFile()
    {
        static std::string path;
        if (path.empty()) {
            std::string bytes;
            std::mt19937 random(1);
            for (int i = 0; i < 1'000'000; ++i) {
                for (int word = 0; word < 4; ++word) {
                    if (word > 0)
                        bytes += ' ';
                    for (int k = 3 + static_cast<int>(random() % 5); k > 0; --k)
                        bytes += static_cast<char>('a' + random() % 26);
                }
                if (i % 2 == 1)
                    bytes += '!';
                bytes += '\0';
            }
            path = largeDir_.write("large.bin", bytes);
        }
        strings_ = openWindow();
        QVERIFY(strings_);
        strings_->characterSetBox->setCurrentIndex(1);
        dialogs_.openAnswers.push_back(QString::fromStdString(path));
        QTest::mouseClick(strings_->openButton, Qt::LeftButton);
        QCOMPARE(strings_->countLabel->text(), QString("1,000,000 strings, 1,000,000 shown"));
    }
    // Posts an event to this thread and waits for it to be handled; says
    // whether the strings window was busy sorting or filtering then.
    std::optional<bool> handleProbe()
    {
        class Probe final : public QObject {
        public:
            explicit Probe(const StringsWindow& window) : window_(window) {}
            std::optional<bool> busyWhenHandled;

        protected:
            bool event(QEvent* e) override
            {
                if (e->type() != QEvent::User)
                    return QObject::event(e);
                busyWhenHandled = window_.viewBusy();
                return true;
            }

        private:
            const StringsWindow& window_;
        } probe(*strings_);
        QCoreApplication::postEvent(&probe, new QEvent(QEvent::User));
        (void)QTest::qWaitFor([&] { return probe.busyWhenHandled.has_value(); }, 20'000);
        return probe.busyWhenHandled;
    }
    QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

private slots:
    void init()
    {
        showNewForm();
        strings_ = nullptr;
        QGuiApplication::clipboard()->clear();
    }
    void cleanup() { form_.reset(); }

    // A window of its own: the main window's client area stays as it was.
    void ctrlTOpensItsOwnWindow()
    {
        const QRect clientBefore = form_->centralWidget()->geometry();
        const QSize formBefore = form_->size();
        dialogs_.openAnswers.push_back(QString::fromStdString(dir_.write("sample.bin", kSample)));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        strings_ = openWindow();
        QVERIFY(strings_);
        QVERIFY(strings_->isWindow());
        QVERIFY(strings_->isVisible());
        QVERIFY(strings_->windowHandle() != form_->windowHandle());
        QCOMPARE(form_->centralWidget()->geometry(), clientBefore);
        QCOMPARE(form_->size(), formBefore);
        QVERIFY(strings_->fileLabel->text().contains("sample.bin"));
        QCOMPARE(strings_->countLabel->text(), QString("0 strings, 0 shown"));
        // A second Ctrl+T brings back the same window.
        QCOMPARE(openWindow(), strings_);
        QCOMPARE(form_->findChildren<StringsWindow*>().size(), 1);
    }

    // Default settings: 8-bit runs of 4 and more letters and digits.
    void runFindsTheStringsOfTheMainWindowsFile()
    {
        runOnMainWindowsFile(kSample);
        QCOMPARE(shownTexts(), QStringList({"alpha", "Beta", "gamma99", "ALPHABET"}));
        QCOMPARE(column(OffsetColumn), QStringList({"0x0", "0x6", "0xB", "0x13"}));
        QCOMPARE(column(LengthColumn), QStringList({"5", "4", "7", "8"}));
        QCOMPARE(strings_->countLabel->text(), QString("4 strings, 4 shown"));
        QCOMPARE(strings_->statusLabel->text(), QString("Finished."));
        QVERIFY(dialogs_.errors.empty());
        strings_->radixBox->setCurrentIndex(1);
        QCOMPARE(column(OffsetColumn), QStringList({"0", "6", "11", "19"}));
        strings_->radixBox->setCurrentIndex(2);
        QCOMPARE(column(OffsetColumn), QStringList({"0", "06", "013", "023"}));
    }

    void runSettings_data()
    {
        QTest::addColumn<int>("minLength");
        QTest::addColumn<bool>("utf16le");
        QTest::addColumn<bool>("printable");
        QTest::addColumn<bool>("tickDash");  // the main window's "-" box
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected");  // encoding:text
        QTest::newRow("longer minimum") << 7 << false << false << false << QByteArray::fromStdString("alpha\0gamma99\0ALPHABET"s)
                                        << QStringList({"8-bit:gamma99", "8-bit:ALPHABET"});
        QTest::newRow("UTF-16LE too") << 4 << true << false << false << QByteArray::fromStdString("ab\0\0w\0i\0d\0e\0\0\0"s)
                                      << QStringList({"UTF-16LE:wide"});
        QTest::newRow("symbol not ticked splits") << 4 << false << false << false << QByteArray("ab-cd")
                                                  << QStringList();
        QTest::newRow("symbol ticked in the main window") << 4 << false << false << true << QByteArray("ab-cd")
                                                          << QStringList({"8-bit:ab-cd"});
        QTest::newRow("printable takes any of 32..126") << 4 << false << true << false << QByteArray("a,b;\x01xy")
                                                        << QStringList({"8-bit:a,b;"});
    }
    void runSettings()
    {
        QFETCH(int, minLength);
        QFETCH(bool, utf16le);
        QFETCH(bool, printable);
        QFETCH(bool, tickDash);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        form_->CheckBoxes[13]->setChecked(tickDash);
        strings_ = openWindow();
        QVERIFY(strings_);
        strings_->minLengthBox->setValue(minLength);
        strings_->utf16leBox->setChecked(utf16le);
        strings_->characterSetBox->setCurrentIndex(printable ? 1 : 0);
        dialogs_.openAnswers.push_back(QString::fromStdString(dir_.write("own.bin", file.toStdString())));
        QTest::mouseClick(strings_->openButton, Qt::LeftButton);
        QStringList got;
        for (int row = 0; row < strings_->table->model()->rowCount(); ++row)
            got << column(EncodingColumn)[row] + ":" + shownTexts()[row];
        QCOMPARE(got, expected);
        QVERIFY(strings_->fileLabel->text().endsWith("own.bin"));
    }

    void noEncodingTickedRunsNothing()
    {
        runOnMainWindowsFile(kSample);
        strings_->singleBox->setChecked(false);
        QTest::mouseClick(strings_->runButton, Qt::LeftButton);
        QCOMPARE(strings_->statusLabel->text(), QString("Tick at least one encoding."));
        QCOMPARE(shownTexts().size(), 4);  // the last run's strings stay
    }

    void filter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("substring, any case") << "alpha" << false << false << QStringList({"alpha", "ALPHABET"});
        QTest::newRow("substring, case") << "alpha" << true << false << QStringList({"alpha"});
        QTest::newRow("substring mid-string") << "MM" << false << false << QStringList({"gamma99"});
        QTest::newRow("no match") << "zzz" << false << false << QStringList();
        QTest::newRow("beyond Latin-1") << QString::fromUtf8("\xe2\x82\xac") << false << false << QStringList();
        QTest::newRow("regex, any case") << "^[a-z]+$" << false << true << QStringList({"alpha", "Beta", "ALPHABET"});
        QTest::newRow("regex, case") << "^[a-z]+$" << true << true << QStringList({"alpha"});
        QTest::newRow("regex digits") << "\\d{2}$" << false << true << QStringList({"gamma99"});
        QTest::newRow("regex is not a substring") << "a.p" << false << false << QStringList();
        QTest::newRow("empty shows all") << "" << true << true << QStringList({"alpha", "Beta", "gamma99", "ALPHABET"});
    }
    void filter()
    {
        QFETCH(QString, typed);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, regex);
        QFETCH(QStringList, expected);
        runOnMainWindowsFile(kSample);
        if (caseSensitive)
            QTest::mouseClick(strings_->caseBox, Qt::LeftButton);
        if (regex)
            QTest::mouseClick(strings_->regexBox, Qt::LeftButton);
        strings_->filterEdit->setFocus();
        // QTest types Latin-1 only; other text arrives as an input method's would.
        if (typed.toLatin1() == typed.toUtf8())
            QTest::keyClicks(strings_->filterEdit, typed);
        else
            strings_->filterEdit->insert(typed);
        QCOMPARE(shownTexts(), expected);
        QCOMPARE(strings_->countLabel->text(), QString("4 strings, %1 shown").arg(expected.size()));
        QVERIFY(strings_->filterError->isHidden());
        // Clearing the box shows every string again.
        strings_->filterEdit->clear();
        QCOMPARE(shownTexts().size(), 4);
    }

    // An invalid pattern is marked and explained, shows nothing, and
    // recovers once fixed; it never reaches the table as a pattern.
    void invalidRegexIsMarked()
    {
        runOnMainWindowsFile(kSample);
        QTest::mouseClick(strings_->regexBox, Qt::LeftButton);
        const QColor normal = strings_->filterEdit->palette().color(QPalette::Base);
        QTest::keyClicks(strings_->filterEdit, "(al");
        const QString error = QString::fromStdString(*quarrow::core::filterError({"(al", false, true}));
        QCOMPARE(error, QString("missing ): (al"));  // RE2's own words
        QVERIFY(!strings_->filterError->isHidden());
        QVERIFY2(strings_->filterError->text().contains(error), qPrintable(strings_->filterError->text()));
        QVERIFY(strings_->filterEdit->toolTip().contains(error));
        QVERIFY(strings_->filterEdit->palette().color(QPalette::Base) != normal);
        QCOMPARE(shownTexts(), QStringList());
        QTest::keyClicks(strings_->filterEdit, ")");
        QVERIFY(strings_->filterError->isHidden());
        QCOMPARE(strings_->filterEdit->palette().color(QPalette::Base), normal);
        QCOMPARE(shownTexts(), QStringList({"alpha", "ALPHABET"}));
        // The same text as a plain substring is no error.
        QTest::keyClicks(strings_->filterEdit, "[");
        QVERIFY(!strings_->filterError->isHidden());
        QTest::mouseClick(strings_->regexBox, Qt::LeftButton);
        QVERIFY(strings_->filterError->isHidden());
        QCOMPARE(shownTexts(), QStringList());
    }

    void sortByHeader_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("text") << int(TextColumn) << 1
                              << QStringList({"ALPHABET", "Beta", "alpha", "gamma99"});
        QTest::newRow("text, descending") << int(TextColumn) << 2
                                          << QStringList({"gamma99", "alpha", "Beta", "ALPHABET"});
        QTest::newRow("length") << int(LengthColumn) << 1
                                << QStringList({"Beta", "alpha", "gamma99", "ALPHABET"});
        QTest::newRow("offset, descending") << int(OffsetColumn) << 1
                                            << QStringList({"ALPHABET", "gamma99", "Beta", "alpha"});
    }
    void sortByHeader()
    {
        QFETCH(int, section);
        QFETCH(int, clicks);
        QFETCH(QStringList, expected);
        runOnMainWindowsFile(kSample);
        for (int i = 0; i < clicks; ++i)
            clickHeader(section);
        QCOMPARE(strings_->table->horizontalHeader()->sortIndicatorSection(), section);
        QCOMPARE(shownTexts(), expected);
        // The filter keeps the order.
        QTest::keyClicks(strings_->filterEdit, "p");
        expected.removeAll("Beta");
        expected.removeAll("gamma99");
        QCOMPARE(shownTexts(), expected);
    }

    // Texts alike in their first eight bytes and more, shorter ones first;
    // equal texts in offset order both ways.
    void sortByTextPastEightBytes()
    {
        // Offsets 0, 10, 20, 29, 39, 44.
        runOnMainWindowsFile("abcdefghZ\0abcdefghA\0abcdefgh\0abcdefghA\0abcd\0abcdefghAA"s);
        strings_->radixBox->setCurrentIndex(1);
        clickHeader(TextColumn);
        QCOMPARE(shownTexts(),
                 QStringList({"abcd", "abcdefgh", "abcdefghA", "abcdefghA", "abcdefghAA", "abcdefghZ"}));
        QCOMPARE(column(OffsetColumn), QStringList({"39", "20", "10", "29", "44", "0"}));
        clickHeader(TextColumn);
        QCOMPARE(shownTexts(),
                 QStringList({"abcdefghZ", "abcdefghAA", "abcdefghA", "abcdefghA", "abcdefgh", "abcd"}));
        QCOMPARE(column(OffsetColumn), QStringList({"0", "44", "10", "29", "20", "39"}));
    }

    // Equal keys keep the offset order, and the order of UTF-16 after 8-bit.
    void sortByEncodingKeepsOffsetOrder()
    {
        runOnMainWindowsFile("abcd\0\0w\0x\0y\0z\0\0\0efgh"s);
        strings_->utf16leBox->setChecked(true);
        QTest::mouseClick(strings_->runButton, Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList({"abcd", "wxyz", "efgh"}));
        clickHeader(EncodingColumn);
        QCOMPARE(shownTexts(), QStringList({"abcd", "efgh", "wxyz"}));
        clickHeader(EncodingColumn);
        QCOMPARE(shownTexts(), QStringList({"wxyz", "abcd", "efgh"}));
    }

    void copySelectedRows()
    {
        runOnMainWindowsFile(kSample);
        strings_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(strings_));
        clickRow(0);
        clickRow(2, Qt::ControlModifier);
        QCOMPARE(strings_->table->selectionModel()->selectedRows().size(), 2);
        strings_->table->setFocus();
        QTest::keyClick(strings_->table, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("alpha\ngamma99"));
        QTest::mouseClick(strings_->copyWithOffsetsButton, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("0x0\talpha\n0xB\tgamma99"));
        // In the table's order and radix, after a sort.
        strings_->radixBox->setCurrentIndex(1);
        clickHeader(OffsetColumn);  // descending
        clickRow(0);
        clickRow(3, Qt::ShiftModifier);
        QTest::mouseClick(strings_->copyWithOffsetsButton, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("19\tALPHABET\n11\tgamma99\n6\tBeta\n0\talpha"));
        QTest::mouseClick(strings_->copyButton, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("ALPHABET\ngamma99\nBeta\nalpha"));
        // Ranges of a selection that overlap give each row once.
        const QAbstractItemModel* model = strings_->table->model();
        QItemSelection overlapping(model->index(0, 0), model->index(2, 0));
        overlapping.append(QItemSelectionRange(model->index(1, 0), model->index(3, 0)));
        strings_->table->selectionModel()->select(overlapping,
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QTest::mouseClick(strings_->copyButton, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("ALPHABET\ngamma99\nBeta\nalpha"));
        QCOMPARE(strings_->statusLabel->text(), QString("4 string(s) copied."));
    }

    void copyWithNothingSelectedSaysSo()
    {
        runOnMainWindowsFile(kSample);
        QGuiApplication::clipboard()->setText("kept");
        QTest::mouseClick(strings_->copyButton, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("kept"));
        QCOMPARE(strings_->statusLabel->text(), QString("Nothing selected to copy."));
    }

    // The strings shown, in the table's order, as quarrow-scan writes them;
    // a name typed without an extension gets the chosen filter's, as Qt's
    // dialogs add it.
    void exportShown_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray csv("offset,encoding,length,text\r\n"
                             "19,s,8,\"ALPHABET\"\r\n0,s,5,\"alpha\"\r\n");
        const QByteArray json("{\"offset\":19,\"encoding\":\"s\",\"length\":8,\"text\":\"ALPHABET\"}\n"
                              "{\"offset\":0,\"encoding\":\"s\",\"length\":5,\"text\":\"alpha\"}\n");
        QTest::newRow("CSV") << 0 << "out" << "out.csv" << csv;
        QTest::newRow("JSON Lines") << 1 << "out" << "out.jsonl" << json;
        QTest::newRow("CSV, own extension") << 0 << "out.txt" << "out.txt" << csv;
        QTest::newRow("JSON Lines, own extension") << 1 << "out.json" << "out.json" << json;
    }
    void exportShown()
    {
        QFETCH(int, filter);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QFETCH(QByteArray, expected);
        runOnMainWindowsFile(kSample);
        clickHeader(OffsetColumn);  // descending
        QTest::keyClicks(strings_->filterEdit, "p");
        QCOMPARE(shownTexts().size(), 2);
        const QString folder = QString::fromStdString(dir_.path().string()) + "/";
        dialogs_.saveAnswers.push_back(folder + typed);
        dialogs_.saveFilterAnswers.push_back(filter);
        QTest::mouseClick(strings_->exportButton, Qt::LeftButton);
        QVERIFY(dialogs_.errors.empty());
        QCOMPARE(dialogs_.saveRequests.back().filters, QStringList({"CSV (*.csv)", "JSON Lines (*.jsonl)"}));
        QCOMPARE(readFile(folder + written), expected);
        if (typed != written)
            QVERIFY(!QFile::exists(folder + typed));
        QVERIFY(strings_->statusLabel->text().contains(folder + written));
    }

    void exportFailureAndCancel()
    {
        runOnMainWindowsFile(kSample);
        dialogs_.saveAnswers.push_back(QString());  // Cancel
        QTest::mouseClick(strings_->exportButton, Qt::LeftButton);
        QVERIFY(dialogs_.errors.empty());
        const QString inMissingFolder = QString::fromStdString((dir_.path() / "missing" / "out.csv").string());
        dialogs_.saveAnswers.push_back(inMissingFolder);
        QTest::mouseClick(strings_->exportButton, Qt::LeftButton);
        QCOMPARE(dialogs_.errors.size(), std::size_t{1});
        QVERIFY(!QFile::exists(inMissingFolder));
    }

    // Double-click or Enter on a string: the main window's row holding its
    // offset, when both windows show the same file.
    void jumpToMainWindowsRow_data()
    {
        QTest::addColumn<bool>("enter");
        QTest::newRow("double-click") << false;
        QTest::newRow("Enter") << true;
    }
    void jumpToMainWindowsRow()
    {
        QFETCH(bool, enter);
        runOnMainWindowsFile(kSample);
        const auto activate = [&](int row) {
            if (enter) {
                clickRow(row);
                strings_->table->setFocus();
                QTest::keyClick(strings_->table, Qt::Key_Return);
            } else {
                // The first click of the two, then the second one.
                clickRow(row);
                const QRect rect = strings_->table->visualRect(strings_->table->model()->index(row, 0));
                QTest::mouseDClick(strings_->table->viewport(), Qt::LeftButton, {}, rect.center());
            }
        };
        activate(2);  // gamma99 at 11
        QCOMPARE(form_->ListBox1->selectedRow(), form_->core().rows().rowForOffset(11));
        QVERIFY(form_->ListBox1->selectedRow() >= 0);
        QVERIFY(strings_->statusLabel->text().contains("0xB"));
        // Another file in the main window: nothing to select there.
        dialogs_.openAnswers.push_back(QString::fromStdString(dir_.write("other.bin", "other")));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        form_->ListBox1->selectRow(0);
        activate(1);
        QVERIFY2(strings_->statusLabel->text().contains("another file"), qPrintable(strings_->statusLabel->text()));
        QCOMPARE(form_->ListBox1->selectedRow(), 0);
    }

    // A run of a pipe that never ends: the progress dialog and Cancel, which
    // keeps the strings found so far; then the window answers again.
    void cancelKeepsStringsSoFar_data()
    {
        QTest::addColumn<bool>("closeWindow");
        QTest::newRow("Cancel button") << false;
        QTest::newRow("closing the window") << true;
    }
    void cancelKeepsStringsSoFar()
    {
        QFETCH(bool, closeWindow);
        strings_ = openWindow();
        QVERIFY(strings_);
        OpenFifo fifo((dir_.path() / "slow").string(), "abcd\1efgh\1ij"s);
        QVERIFY(fifo.ok());
        bool acted = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* progress = strings_->findChild<QProgressDialog*>("StringsProgress");
            if (acted || !progress || !progress->isVisible())
                return;
            acted = true;
            QVERIFY(strings_->scanRunning());
            QVERIFY(progress->labelText().contains("bytes read"));
            // The window takes no input meanwhile.
            QTest::mouseClick(strings_->runButton, Qt::LeftButton);
            QTest::keyClicks(strings_->filterEdit, "x");
            QCOMPARE(strings_->filterEdit->text(), QString());
            if (closeWindow)
                strings_->close();
            else
                QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        });
        poll.start(20);
        dialogs_.openAnswers.push_back(QString::fromStdString(fifo.path()));
        QTest::mouseClick(strings_->openButton, Qt::LeftButton);
        QVERIFY(acted);
        QVERIFY(!strings_->scanRunning());
        QVERIFY(dialogs_.errors.empty());
        QCOMPARE(shownTexts().mid(0, 2), QStringList({"abcd", "efgh"}));
        QVERIFY(strings_->statusLabel->text().startsWith("Cancelled"));
        if (closeWindow) {
            QTRY_VERIFY(!strings_->isVisible());
            return;
        }
        QVERIFY(strings_->isVisible());
        dialogs_.openAnswers.push_back(QString::fromStdString(dir_.write("small", "wxyz")));
        QTest::mouseClick(strings_->openButton, Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList({"wxyz"}));
        QCOMPARE(strings_->statusLabel->text(), QString("Finished."));
    }

    void unreadableFileGoesToTheErrorBox()
    {
        strings_ = openWindow();
        QVERIFY(strings_);
        dialogs_.openAnswers.push_back(QString::fromStdString((dir_.path() / "missing").string()));
        QTest::mouseClick(strings_->openButton, Qt::LeftButton);
        QCOMPARE(dialogs_.errors.size(), std::size_t{1});
        QVERIFY(strings_->statusLabel->text().startsWith("Stopped"));
        QCOMPARE(shownTexts(), QStringList());
    }

    // UTF-8 and UTF-16 in every script: each sentence in both encodings,
    // shown as Unicode with its script; the script filter lists the scripts
    // with their counts and goes with the text filter; sorting by script.
    void textInEveryScript()
    {
        dialogs_.openAnswers.push_back(QString::fromStdString(dir_.write("scripts.bin", scriptsFile())));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        strings_ = openWindow();
        QVERIFY(strings_);
        strings_->singleBox->setChecked(false);
        strings_->encodingsBox->utf8Box->setChecked(true);
        strings_->encodingsBox->utf16leBox->setChecked(true);
        QTest::mouseClick(strings_->runButton, Qt::LeftButton);
        // Besides the sentences, UTF-8 reads a few ASCII letters in the
        // UTF-16 of CJK text (Latin runs): only the sentences are not Latin.
        QStringList expected, shown;
        for (const ScriptSample& sample : kScriptSamples) {
            for (const char* encoding : {"utf-8", "utf-16le"})
                expected << QString::fromUtf8(sample.utf8) + " " + encoding + " " + sample.script;
        }
        const QStringList texts = shownTexts(), encodings = column(EncodingColumn), scripts = column(ScriptColumn);
        for (int row = 0; row < texts.size(); ++row) {
            if (scripts[row] != "Latin")
                shown << texts[row] + " " + encodings[row] + " " + scripts[row];
        }
        QCOMPARE(shown, expected);
        QCOMPARE(column(LengthColumn).first(), QString::number(QString::fromUtf8(kScriptSamples[0].utf8).size()));
        // Arabic starts at the right.
        const int arabic = static_cast<int>(texts.indexOf(QString::fromUtf8(kScriptSamples[5].utf8)));
        QVERIFY(strings_->table->model()
                    ->index(arabic, TextColumn)
                    .data(Qt::TextAlignmentRole)
                    .value<Qt::Alignment>()
                    .testFlag(Qt::AlignRight));

        QComboBox* scriptBox = strings_->scriptBox;
        QCOMPARE(scriptBox->count(), 8);  // with Latin
        QCOMPARE(scriptBox->itemText(0), QString("Every script"));
        const int greek = scriptBox->findText("Greek (2)");
        QVERIFY(greek > 0);
        scriptBox->setCurrentIndex(greek);
        QCOMPARE(shownTexts(), QStringList(2, QString::fromUtf8(kScriptSamples[1].utf8)));
        // With the text filter: both must hold, and case folds in every script.
        scriptBox->setCurrentIndex(scriptBox->findText("Cyrillic (2)"));
        strings_->filterEdit->setText(QString::fromUtf8("ФАЙЛ"));
        QCOMPARE(shownTexts().size(), 2);
        strings_->filterEdit->setText(QString::fromUtf8("ファイル"));
        QCOMPARE(shownTexts(), QStringList());
        scriptBox->setCurrentIndex(0);
        QCOMPARE(shownTexts(), QStringList(2, QString::fromUtf8(kScriptSamples[2].utf8)));
        strings_->filterEdit->clear();
        clickHeader(ScriptColumn);
        QCOMPARE(column(ScriptColumn).first(), QString("Arabic"));
        QCOMPARE(column(ScriptColumn).last(), QString("Latin"));
    }

    // Copy and export keep the Unicode text: the clipboard holds it, the
    // records are those of quarrow-scan --charset (the charset's label, the
    // length in characters, the script).
    void copyAndExportUnicode()
    {
        const std::string bytes = scriptsFile();
        dialogs_.openAnswers.push_back(QString::fromStdString(dir_.write("scripts.bin", bytes)));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        strings_ = openWindow();
        QVERIFY(strings_);
        strings_->encodingsBox->utf8Box->setChecked(true);
        strings_->encodingsBox->utf16leBox->setChecked(true);
        QTest::mouseClick(strings_->runButton, Qt::LeftButton);
        strings_->scriptBox->setCurrentIndex(strings_->scriptBox->findText("Greek (2)"));
        QCOMPARE(shownTexts().size(), 2);
        strings_->table->selectAll();
        strings_->copyButton->click();
        const QString greek = QString::fromUtf8(kScriptSamples[1].utf8);
        QCOMPARE(QGuiApplication::clipboard()->text(), greek + "\n" + greek);

        const std::size_t utf8At = bytes.find(kScriptSamples[1].utf8);
        const std::size_t utf16At = bytes.find(utf16le(kScriptSamples[1].utf8));
        const QByteArray length = QByteArray::number(greek.size());
        const QByteArray text(kScriptSamples[1].utf8);
        const QString folder = QString::fromStdString(dir_.path().string()) + "/";
        for (const int filter : {0, 1}) {
            dialogs_.saveAnswers.push_back(folder + "greek");
            dialogs_.saveFilterAnswers.push_back(filter);
            QTest::mouseClick(strings_->exportButton, Qt::LeftButton);
        }
        QVERIFY(dialogs_.errors.empty());
        QCOMPARE(readFile(folder + "greek.csv"),
                 "offset,encoding,length,text,script\r\n" + QByteArray::number(utf8At) + ",utf-8," + length + ",\"" +
                     text + "\",Greek\r\n" + QByteArray::number(utf16At) + ",utf-16le," + length + ",\"" + text +
                     "\",Greek\r\n");
        QCOMPARE(readFile(folder + "greek.jsonl"),
                 "{\"offset\":" + QByteArray::number(utf8At) + ",\"encoding\":\"utf-8\",\"length\":" + length +
                     ",\"text\":\"" + text + "\",\"script\":\"Greek\"}\n{\"offset\":" + QByteArray::number(utf16At) +
                     ",\"encoding\":\"utf-16le\",\"length\":" + length + ",\"text\":\"" + text +
                     "\",\"script\":\"Greek\"}\n");
    }

    // Several code pages at once, ticked in the menu: each string is read in
    // the code page that holds it and named by it; the button names them.
    void severalCodePages()
    {
        const std::string russian = "\x01\x02" + std::string("\xcf\xf0\xe8\xe2\xe5\xf2\x2c\x20\xfd\xf2\xee\x20\xf4\xe0\xe9\xeb\x20\xed\xe0\xf1\xf2\xf0\xee\xe5\xea\x20\xef\xf0\xee\xe3\xf0\xe0\xec\xec\xfb") + "\x01";  // windows-1251
        const std::string greek = std::string("\xca\xe1\xeb\xe7\xec\xdd\xf1\xe1\x2c\x20\xe1\xf5\xf4\xfc\x20\xe5\xdf\xed\xe1\xe9\x20\xdd\xed\xe1\x20\xe1\xf1\xf7\xe5\xdf\xef") + "\x02";                  // iso-8859-7
        dialogs_.openAnswers.push_back(QString::fromStdString(dir_.write("pages.bin", russian + greek)));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        strings_ = openWindow();
        QVERIFY(strings_);
        strings_->singleBox->setChecked(false);
        quarrow::ui::StringsEncodingsBox* box = strings_->encodingsBox;
        QCOMPARE(box->codePagesButton->text(), QString("None"));
        for (const char* label : {"windows-1251", "iso-8859-7"}) {
            QAction* entry = box->codePageEntry(label);
            QVERIFY(entry);
            entry->trigger();
        }
        QCOMPARE(box->codePagesButton->text(), QString("iso-8859-7, windows-1251"));
        QTest::mouseClick(strings_->runButton, Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList({QString::fromUtf8("Привет, это файл настроек программы"),
                                            QString::fromUtf8("Καλημέρα, αυτό είναι ένα αρχείο")}));
        QCOMPARE(column(EncodingColumn), QStringList({"windows-1251", "iso-8859-7"}));
        QCOMPARE(column(ScriptColumn), QStringList({"Cyrillic", "Greek"}));
        box->codePageEntry("koi8-r")->trigger();
        QCOMPARE(box->codePagesButton->text(), QString("iso-8859-7, koi8-r and 1 more"));
    }

    // The Kind column names what each string holds; the kind filter lists
    // the kinds found with their counts.
    void kindColumnAndFilter()
    {
        runPrintableOn(kFindsSample);
        QCOMPARE(column(KindColumn), QStringList({"url, domain", "email, domain", "", "ipv4", "email, domain"}));
        QComboBox* kindBox = strings_->kindBox;
        QCOMPARE(kindBox->itemText(0), QString("Every string"));
        kindBox->setCurrentIndex(kindBox->findText("email (2)"));
        QCOMPARE(shownTexts(), QStringList({"mail bob@example.org please", "write to bob@example.org"}));
        kindBox->setCurrentIndex(kindBox->findText("Any kind found"));
        QCOMPARE(shownTexts().size(), 4);
        // Sorting by kind keeps each kind together.
        kindBox->setCurrentIndex(0);
        clickHeader(KindColumn);
        QCOMPARE(column(KindColumn), QStringList({"", "url, domain", "email, domain", "email, domain", "ipv4"}));
    }

    // The Found view: each kind with its count, its values with theirs;
    // choosing a value shows its strings; its rows reach a screen reader;
    // its export is quarrow-scan --histogram's.
    void foundView()
    {
        runPrintableOn(kFindsSample);
        QVERIFY(settled());
        QTest::mouseClick(strings_->foundButton, Qt::LeftButton);
        quarrow::ui::FoundWindow* found = strings_->foundWindow();
        QVERIFY(found);
        QVERIFY(found->isVisible());
        QTreeWidget* tree = found->tree;
        QStringList kinds;
        for (int k = 0; k < tree->topLevelItemCount(); ++k)
            kinds << tree->topLevelItem(k)->text(0) + " " + tree->topLevelItem(k)->text(1);
        QCOMPARE(kinds, QStringList({"url 1", "email 2", "domain 3", "ipv4 1"}));
        QTreeWidgetItem* email = tree->topLevelItem(1);
        QCOMPARE(email->childCount(), 1);
        QCOMPARE(email->child(0)->text(0), QString("bob@example.org"));
        QCOMPARE(email->child(0)->text(1), QString("2"));

        tree->setCurrentItem(tree->topLevelItem(3)->child(0));
        QCOMPARE(shownTexts(), QStringList({"host 192.168.1.20 is up"}));
        QCOMPARE(strings_->kindBox->currentText(), QString("ipv4 (1)"));
        tree->setCurrentItem(email->child(0));
        QCOMPARE(shownTexts(), QStringList({"mail bob@example.org please", "write to bob@example.org"}));

        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(tree);
        QVERIFY(face);
        QVERIFY(!face->text(QAccessible::Name).isEmpty());
        QVERIFY(face->tableInterface());
        QVERIFY(face->tableInterface()->rowCount() >= 4);
        QCOMPARE(face->tableInterface()->cellAt(0, 0)->text(QAccessible::Name), QString("url"));

        const QString path = QString::fromStdString(dir_.path().string()) + "/found.csv";
        dialogs_.saveAnswers.push_back(path);
        dialogs_.saveFilterAnswers.push_back(0);
        found->exportButton->click();
        QCOMPARE(readFile(path), QByteArray("kind,count,value\r\nurl,1,\"https://example.com/docs\"\r\n"
                                            "email,2,\"bob@example.org\"\r\ndomain,2,\"example.org\"\r\n"
                                            "domain,1,\"example.com\"\r\n"
                                            "ipv4,1,\"192.168.1.20\"\r\n"));
    }

    // Screen readers reach the table's cells and the controls by name.
    void tableAndControlsAreAccessible()
    {
        runOnMainWindowsFile(kSample);
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(strings_->table);
        QVERIFY(table);
        QAccessibleTableInterface* cells = table->tableInterface();
        QVERIFY(cells);
        QCOMPARE(cells->rowCount(), 4);
        QCOMPARE(cells->columnCount(), 6);
        QCOMPARE(cells->cellAt(2, TextColumn)->text(QAccessible::Name), QString("gamma99"));
        QCOMPARE(cells->columnDescription(OffsetColumn), QString("Offset"));
        for (QWidget* control : std::initializer_list<QWidget*>{
                 strings_->openButton, strings_->minLengthBox, strings_->singleBox, strings_->utf16leBox,
                 strings_->utf16beBox, strings_->characterSetBox, strings_->runButton, strings_->filterEdit,
                 strings_->caseBox, strings_->regexBox, strings_->radixBox, strings_->copyButton,
                 strings_->copyWithOffsetsButton, strings_->exportButton, strings_->stopButton,
                 strings_->busyBar, strings_->newFileButton, strings_->scriptBox, strings_->kindBox,
                 strings_->foundButton, strings_->encodingsBox->utf8Box, strings_->encodingsBox->utf16leBox,
                 strings_->encodingsBox->codePagesButton}) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
            QVERIFY(face);
            QVERIFY2(!face->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
        }
    }

    // A screen reader reads what the captions show, as the main window's
    // captions give it, and what each caption is.
    void captionsReadAsTheyShow()
    {
        runOnMainWindowsFile(kSample);
        QTest::keyClicks(strings_->filterEdit, "p");
        QCOMPARE(shownTexts().size(), 2);
        const auto read = [](QWidget* label, QAccessible::Text what) {
            return QAccessible::queryAccessibleInterface(label)->text(what);
        };
        QCOMPARE(read(strings_->countLabel, QAccessible::Name), QString("4 strings, 2 shown"));
        QCOMPARE(read(strings_->statusLabel, QAccessible::Name), QString("Finished."));
        QVERIFY(read(strings_->fileLabel, QAccessible::Name).contains("sample.bin"));
        for (QWidget* label : {strings_->countLabel, strings_->statusLabel, strings_->fileLabel})
            QVERIFY2(!read(label, QAccessible::Description).isEmpty(), qPrintable(label->objectName()));
        strings_->copyButton->click();
        QCOMPARE(read(strings_->statusLabel, QAccessible::Name), QString("Nothing selected to copy."));
    }

    // While it shows the main window's file, the window follows it: the
    // label names the file the main window opened last, and a button offers
    // to find its strings; a file opened here stays.
    void followsTheMainWindowsFile()
    {
        runOnMainWindowsFile(kSample);
        QVERIFY(strings_->newFileButton->isHidden());
        const QString other = QString::fromStdString(dir_.write("other.bin", "other\0words"s));
        dialogs_.openAnswers.push_back(other);
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        QCOMPARE(strings_->fileLabel->text(), other + " (the main window's file)");
        QVERIFY(strings_->windowTitle().contains("other.bin"));
        QVERIFY(strings_->newFileLabel->text().contains("sample.bin"));
        QVERIFY(!strings_->newFileButton->isHidden());
        QCOMPARE(shownTexts().size(), 4);  // until asked, the strings stay
        QTest::mouseClick(strings_->newFileButton, Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList({"other", "words"}));
        QVERIFY(strings_->newFileButton->isHidden());
        // Ctrl+T on an open window shows the same.
        QCOMPARE(openWindow(), strings_);
        QCOMPARE(strings_->fileLabel->text(), other + " (the main window's file)");

        const QString own = QString::fromStdString(dir_.write("own.bin", "ownstring"));
        dialogs_.openAnswers.push_back(own);
        QTest::mouseClick(strings_->openButton, Qt::LeftButton);
        dialogs_.openAnswers.push_back(QString::fromStdString(dir_.write("third.bin", "third")));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        QCOMPARE(strings_->fileLabel->text(), own);
        QVERIFY(strings_->newFileButton->isHidden());
        QCOMPARE(shownTexts(), QStringList({"ownstring"}));
    }

    // A file opened in the strings window enters Open Recent as one opened
    // in the main window does.
    void filesOpenedHereEnterOpenRecent()
    {
        quarrow::ui::RecentFiles().clear();
        strings_ = openWindow();
        QVERIFY(strings_);
        const QString own = QString::fromStdString(dir_.write("own.bin", "ownstring"));
        dialogs_.openAnswers.push_back(own);
        QTest::mouseClick(strings_->openButton, Qt::LeftButton);
        dialogs_.openAnswers.push_back(QString::fromStdString((dir_.path() / "missing").string()));
        QTest::mouseClick(strings_->openButton, Qt::LeftButton);
        QCOMPARE(dialogs_.errors.size(), std::size_t{1});
        auto* menu = form_->findChild<QMenu*>("MenuOpenRecent");
        emit menu->aboutToShow();
        QCOMPARE(menu->actions().first()->text(), own);
        QCOMPARE(quarrow::ui::RecentFiles().files(), QStringList({own}));
    }

    // Filtering a million strings with a pattern that holds a backtracking
    // engine for minutes: the window handles events meanwhile, shows the
    // filter as busy, and Escape stops it, leaving the table as it was.
    void aCatastrophicPatternLeavesTheWindowAnswering()
    {
        openLargeFile();
        QTest::mouseClick(strings_->regexBox, Qt::LeftButton);
        QTest::mouseClick(strings_->caseBox, Qt::LeftButton);
        const QString pattern = "^(\\w+\\s?)*$";
        bool stopped = false;
        // Typing starts the filter; on a machine busy elsewhere it may end
        // before the probe and the key arrive, and then the typing is redone.
        for (int attempt = 0; attempt < 5 && !stopped; ++attempt) {
            strings_->filterEdit->clear();
            QVERIFY(settled());
            QTest::keyClicks(strings_->filterEdit, pattern);
            const std::optional<bool> busy = handleProbe();
            QVERIFY(busy.has_value());
            if (!*busy)
                continue;
            QTest::keyClick(strings_->filterEdit, Qt::Key_Escape);
            QVERIFY(settled());
            stopped = strings_->statusLabel->text().startsWith("Stopped");
        }
        QVERIFY(stopped);
        QCOMPARE(strings_->filterEdit->text(), pattern);
        QCOMPARE(strings_->countLabel->text(),
                 QString("1,000,000 strings, %1 shown").arg(QLocale().toString(strings_->table->model()->rowCount())));
        // Once it runs to its end, the pattern keeps the strings of words.
        QTest::keyClicks(strings_->filterEdit, "a");
        QTest::keyClick(strings_->filterEdit, Qt::Key_Backspace);
        QVERIFY(settled());
        QCOMPARE(strings_->countLabel->text(), QString("1,000,000 strings, 500,000 shown"));
    }

    // Sorting a million strings: "Stop" ends it, and the header goes back
    // to the order the table still shows.
    void stopEndsASortAndKeepsTheOrderShown()
    {
        openLargeFile();
        QHeaderView* header = strings_->table->horizontalHeader();
        bool stopped = false;
        for (int attempt = 0; attempt < 5 && !stopped; ++attempt) {
            QVERIFY(settled());
            const QPoint at(header->sectionViewportPosition(TextColumn) + 10, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
            const std::optional<bool> busy = handleProbe();
            QVERIFY(busy.has_value());
            if (!*busy) {
                header->setSortIndicator(OffsetColumn, Qt::AscendingOrder);
                continue;
            }
            QVERIFY(strings_->stopButton->isVisible());
            QVERIFY(strings_->busyLabel->text().startsWith("Sorting"));
            QTest::mouseClick(strings_->stopButton, Qt::LeftButton);
            QVERIFY(settled());
            stopped = strings_->statusLabel->text().startsWith("Stopped");
        }
        QVERIFY(stopped);
        QVERIFY(strings_->stopButton->isHidden());
        QCOMPARE(header->sortIndicatorSection(), int(OffsetColumn));
        QCOMPARE(strings_->table->model()->index(0, OffsetColumn).data().toString(), QString("0x0"));
    }
};

QTEST_MAIN(UiStringsWindowTest)
#include "ui_strings_window_test.moc"
