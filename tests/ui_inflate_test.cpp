// View > "Look inside compressed data", driven on the real window: off by
// default, remembered, read by the next scan and named by its progress
// dialog; rows and strings from inflated bytes keep their stream's offset and
// their offset in its output, and the two windows place them by both.

#include "ui/row_list_view.h"
#include "stores/string_store.h"
#include "ui/strings_table_model.h"
#include "ui/strings_table_view.h"
#include "ui/strings_window.h"
#include "support/compressed_fixtures.h"
#include "support/form_test.h"
#include "support/open_fifo.h"
#include "support/run_program.h"
#include "ui/tform1.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QtTest>

using quarrow::ui::TForm1;

namespace {

// Lines of text, one of them starting with `marked`, far enough down that
// many rows of the main window come before it.
std::string linesWith(const std::string& marked, const char* line, int count = 400, int markedAt = 300)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += i == markedAt ? marked + " kept in line " + std::to_string(i)
                              : std::string(line) + " " + std::to_string(i);
        text += "\r\n";
    }
    return text;
}

// A file, where its stream begins and the text the stream holds.
struct Compressed {
    std::string name;
    std::string bytes;
    std::size_t streamAt;
    std::string inflated;
    QString marked;  // the word the marked line begins with
};

Compressed docxWithBlackwood()
{
    const std::string xml = linesWith("Blackwood", "<w:t>the manor was quiet</w:t>");
    const std::string zip = quarrow::testing::zipArchive(
        {{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", xml}, {"docProps/app.xml", "<Properties/>"}});
    const std::string name = "word/document.xml";
    return {"letter.docx", zip, zip.find(name) + name.size(), xml, "Blackwood"};
}

Compressed gzipWithSecret()
{
    const std::string log = linesWith("SECRET", "Dec 16 10:00:07 host sshd: Accepted password for user");
    return {"auth.log.gz", quarrow::testing::gzipMember(log), 0, log, "SECRET"};
}

}  // namespace

class UiInflateTest : public quarrow::testing::FormTest {
    Q_OBJECT

private:
    quarrow::testing::TempDir settingsDir_;
    const QString sentence_ = "Words kept inside a deflated member";

    QAction* entry() { return form_->findChild<QAction*>("actionInflate"); }
    QString allRows() const
    {
        QString text;
        for (int i = 0; i < shownRows(); ++i)
            text += shownRow(i);
        return text;
    }
    // Returns the archive opened.
    std::string openDocx(int sentences = 1)
    {
        form_->CheckBoxes[0]->setChecked(true);  // the space
        const std::string docx =
            quarrow::testing::docxLike(std::vector<std::string>(std::size_t(sentences), sentence_.toStdString()));
        dialogs_.openAnswers.push_back(QString::fromStdString(dir_.write("letter.docx", docx)));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        return docx;
    }

    quarrow::ui::StringsWindow* strings_ = nullptr;

    // Opens the file in the main window, looking inside, and runs the
    // strings window (printable characters) on it.
    void openBoth(const Compressed& file)
    {
        entry()->trigger();
        form_->CheckBoxes[0]->setChecked(true);  // the space
        dialogs_.openAnswers.push_back(QString::fromStdString(dir_.write(file.name, file.bytes)));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        QTest::keyClick(form_->windowHandle(), Qt::Key_T, Qt::ControlModifier);
        strings_ = form_->findChild<quarrow::ui::StringsWindow*>("StringsWindow");
        QVERIFY(strings_);
        strings_->characterSetBox->setCurrentIndex(1);
        QTest::mouseClick(strings_->runButton, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([this] { return !strings_->viewBusy(); }, 20'000));
    }
    // The table row of the string that begins with the marked word.
    int markedString(const Compressed& file) const
    {
        const QAbstractItemModel* model = strings_->table->model();
        const int text = model->columnCount() - 1;
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, text).data().toString().startsWith(file.marked))
                return row;
        }
        return -1;
    }
    // The main window's row holding the marked word (rows end at spaces, so
    // a word is never split), found by its text.
    int markedRow(const Compressed& file) const
    {
        for (int i = 0; i < shownRows(); ++i) {
            if (shownRow(i).contains(file.marked))
                return i;
        }
        return -1;
    }
    static QString hex(std::size_t n) { return QString::number(qulonglong(n), 16).toUpper(); }
    QStringList headers() const
    {
        QStringList titles;
        const QAbstractItemModel* model = strings_->table->model();
        for (int c = 0; c < model->columnCount(); ++c)
            titles << model->headerData(c, Qt::Horizontal).toString();
        return titles;
    }

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(settingsDir_.path().string()));
    }
    void init()
    {
        QSettings().clear();
        showNewForm();
    }
    void cleanup() { form_.reset(); }

    void theEntrySitsInViewUncheckedAndIsRemembered()
    {
        QAction* action = entry();
        QVERIFY(action);
        QVERIFY(action->isCheckable());
        QVERIFY(!action->isChecked());
        QCOMPARE(action->text(), QString("Look &inside compressed data"));
        auto* view = form_->findChild<QMenu*>("MenuView");
        QVERIFY(view->actions().contains(action));

        action->trigger();
        QCOMPARE(QSettings().value("inflate").toBool(), true);
        showNewForm();
        QVERIFY(entry()->isChecked());
        entry()->trigger();
        showNewForm();
        QVERIFY(!entry()->isChecked());
    }

    void theNextScanLooksInsideOnlyWhenChecked()
    {
        openDocx();
        QVERIFY(!allRows().contains(sentence_));
        const QString plain = allRows();

        entry()->trigger();
        openDocx();
        QVERIFY(allRows().contains(sentence_));
        QVERIFY(dialogs_.notes.empty());
        QVERIFY(dialogs_.errors.empty());

        entry()->trigger();
        openDocx();
        QCOMPARE(allRows(), plain);
    }

    void copyOffsetOfAnInflatedRowGivesItsStreamsOffset()
    {
        entry()->trigger();
        const std::string docx = openDocx(12);
        // The member's deflated data follow its local header and name.
        const std::string name = "word/document.xml";
        const std::size_t dataAt = docx.find(name) + name.size();
        // The second row holding the text begins inside the stream.
        int row = -1;
        for (int i = 0, seen = 0; i < shownRows() && row < 0; ++i) {
            if (shownRow(i).contains("kept inside") && ++seen == 2)
                row = i;
        }
        QVERIFY(row > 0);
        form_->ListBox1->selectRow(row);
        form_->findChild<QAction*>("actionCopyOffset")->trigger();
        const QString offset = QGuiApplication::clipboard()->text();
        const QString streamOffset = QStringLiteral("0x") + QString::number(dataAt, 16).toUpper();
        QVERIFY2(offset.startsWith(streamOffset + "+0x"), qPrintable(offset));

        // The stream's offset alone lands on the stream's first row, not on
        // the row copied from nor on the stream's last.
        int first = row;
        while (first > 0 && form_->core().rows().offset(first - 1) == dataAt)
            --first;
        QVERIFY(first < row);
        form_->ListBox1->selectRow(0);
        dialogs_.textAnswers.push_back(streamOffset);
        form_->findChild<QAction*>("actionGoToOffset")->trigger();
        QCOMPARE(form_->ListBox1->selectedRow(), first);
    }

    // The strings window reads the same bytes as the list: with the entry
    // ticked it finds the sentence, at the offset of the stream it is in.
    void theStringsWindowLooksInsideWhenChecked_data()
    {
        QTest::addColumn<bool>("inflating");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void theStringsWindowLooksInsideWhenChecked()
    {
        QFETCH(bool, inflating);
        if (inflating)
            entry()->trigger();
        const std::string docx = openDocx();
        const std::string name = "word/document.xml";
        const std::size_t dataAt = docx.find(name) + name.size();
        QTest::keyClick(form_->windowHandle(), Qt::Key_T, Qt::ControlModifier);
        auto* strings = form_->findChild<quarrow::ui::StringsWindow*>("StringsWindow");
        QVERIFY(strings);
        QTest::mouseClick(strings->runButton, Qt::LeftButton);
        const quarrow::StringStore* store = &strings->core().store();
        QVERIFY(store);
        std::optional<std::uint64_t> offset;
        for (std::size_t i = 0; i < store->count() && !offset; ++i) {
            if (store->text(i).find(sentence_.toStdString()) != std::string_view::npos)
                offset = store->offset(i);
        }
        QCOMPARE(offset.has_value(), inflating);
        if (inflating)
            QCOMPARE(*offset, std::uint64_t{dataAt});
    }

    // A string's jump, "Go to offset..." with the pair, the row's tooltip
    // and "Copy offset" all land on the row holding the marked word, deep
    // inside the stream, where every row shares the stream's file offset.
    void placesInsideAStreamKeepBothOffsets_data()
    {
        QTest::addColumn<int>("fixture");
        QTest::newRow("DOCX") << 0;
        QTest::newRow("gzip") << 1;
    }
    void placesInsideAStreamKeepBothOffsets()
    {
        QFETCH(int, fixture);
        const Compressed file = fixture == 0 ? docxWithBlackwood() : gzipWithSecret();
        openBoth(file);
        const int expected = markedRow(file);
        QVERIFY(expected > 5);
        QCOMPARE(form_->core().rows().offset(expected), std::uint64_t{file.streamAt});

        const int string = markedString(file);
        QVERIFY(string >= 0);
        strings_->table->scrollTo(strings_->table->model()->index(string, 0));
        const QRect cell = strings_->table->visualRect(strings_->table->model()->index(string, 0));
        QTest::mouseClick(strings_->table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(strings_->table->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(form_->ListBox1->selectedRow(), expected);
        const std::size_t inflated = file.inflated.find(file.marked.toStdString());
        const QString pair = QString("0x%1+0x%2").arg(hex(file.streamAt), hex(inflated));
        QVERIFY2(strings_->statusLabel->text().contains(pair), qPrintable(strings_->statusLabel->text()));

        form_->ListBox1->selectRow(0);
        dialogs_.textAnswers.push_back(QString("%1+%2").arg(file.streamAt).arg(inflated));
        form_->findChild<QAction*>("actionGoToOffset")->trigger();
        QVERIFY(dialogs_.errors.empty());
        QCOMPARE(form_->ListBox1->selectedRow(), expected);

        // The row's own place: where its first character lies in the output.
        const QRegularExpression tip("^offset 0x([0-9A-F]+)\\+0x([0-9A-F]+) \\((\\d+)\\+(\\d+)\\)$");
        const QRegularExpressionMatch parts = tip.match(form_->ListBox1->rowToolTip(expected).section('\n', 0, 0));
        QVERIFY2(parts.hasMatch(), qPrintable(form_->ListBox1->rowToolTip(expected)));
        QCOMPARE(std::size_t(parts.captured(1).toULongLong(nullptr, 16)), file.streamAt);
        QCOMPARE(std::size_t(parts.captured(3).toULongLong()), file.streamAt);
        const auto rowAt = std::size_t(parts.captured(2).toULongLong(nullptr, 16));
        QCOMPARE(std::size_t(parts.captured(4).toULongLong()), rowAt);
        QVERIFY(rowAt > 0 && rowAt <= inflated);
        QCOMPARE(QChar(file.inflated[rowAt]), shownRow(expected)[0]);
        form_->findChild<QAction*>("actionCopyOffset")->trigger();
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied, QString("0x%1+0x%2").arg(parts.captured(1), parts.captured(2)));
        form_->ListBox1->selectRow(0);
        dialogs_.textAnswers.push_back(copied);
        form_->findChild<QAction*>("actionGoToOffset")->trigger();
        QCOMPARE(form_->ListBox1->selectedRow(), expected);
    }

    // The table shows where each string lies inside its stream only after
    // a run that looked inside, and exports the records quarrow-scan writes.
    void stringsFromAStreamShowAndExportTheirOrigin_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("format");
        QTest::newRow("CSV") << 0 << "csv";
        QTest::newRow("JSON Lines") << 1 << "json";
    }
    void stringsFromAStreamShowAndExportTheirOrigin()
    {
        QFETCH(int, filter);
        QFETCH(QString, format);
        // Plain bytes before the stream, so both containers show.
        Compressed file = docxWithBlackwood();
        openBoth(file);
        QCOMPARE(headers(), QStringList({"Offset", "Encoding", "Length", "Inflated offset", "Container", "Text"}));
        const QAbstractItemModel* model = strings_->table->model();
        const int string = markedString(file);
        const std::size_t inflated = file.inflated.find(file.marked.toStdString());
        QCOMPARE(model->index(string, 3).data().toString(), "0x" + hex(inflated));
        QCOMPARE(model->index(string, 4).data().toString(), QString("zip"));
        QCOMPARE(model->index(0, 3).data().toString(), QString());  // the local header's name, the file's own
        QCOMPARE(model->index(0, 4).data().toString(), QString("file"));

        const QString path = QString::fromStdString((dir_.path() / "out").string());
        dialogs_.saveAnswers.push_back(path);
        dialogs_.saveFilterAnswers.push_back(filter);
        QTest::mouseClick(strings_->exportButton, Qt::LeftButton);
        QVERIFY(dialogs_.errors.empty());
        QFile exported(path + (filter == 0 ? ".csv" : ".jsonl"));
        QVERIFY(exported.open(QIODevice::ReadOnly));
        const auto cli = quarrow::testing::runQuarrowScan(
            {"--strings", "-z", "--printable", "--format=" + format.toStdString(), (dir_.path() / file.name).string()});
        QCOMPARE(cli.end.exitCode, 0);
        QVERIFY(cli.out.find("\"zip\"") != std::string::npos || cli.out.find(",zip") != std::string::npos);
        QCOMPARE(exported.readAll(), QByteArray::fromStdString(cli.out));

        // Without looking inside, the columns go.
        entry()->trigger();
        QTest::mouseClick(strings_->runButton, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([this] { return !strings_->viewBusy(); }, 20'000));
        QCOMPARE(headers(), QStringList({"Offset", "Encoding", "Length", "Text"}));
    }

    void theProgressDialogSaysWhenItLooksInside_data()
    {
        QTest::addColumn<bool>("inflating");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void theProgressDialogSaysWhenItLooksInside()
    {
        QFETCH(bool, inflating);
        if (inflating)
            entry()->trigger();
        // A pipe that never ends keeps the scan, and its dialog, running.
        quarrow::testing::OpenFifo fifo((dir_.path() / "slow").string(),
                                        "text before " + quarrow::testing::gzipMember(sentence_.toStdString()));
        QVERIFY(fifo.ok());
        QString label;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* progress = form_->findChild<QProgressDialog*>("ScanProgress");
            if (!label.isEmpty() || !progress || !progress->isVisible() || progress->labelText().isEmpty())
                return;
            label = progress->labelText();
            QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        });
        poll.start(20);
        dialogs_.openAnswers.push_back(QString::fromStdString(fifo.path()));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        QCOMPARE(form_->Button1->text(), QString("cancelled"));
        QVERIFY2(label.contains("bytes read"), qPrintable(label));
        QCOMPARE(label.contains("Looking inside compressed data"), inflating);
    }
};

QTEST_MAIN(UiInflateTest)
#include "ui_inflate_test.moc"
