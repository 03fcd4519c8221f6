// Inputs a user can point Quarrow at that are not ordinary files, and texts
// that are not numbers, through both front ends: the window (the message
// box text and the state left behind) and quarrow-scan (its error line and
// exit status). None may crash or hang.

#include "support/form_test.h"
#include "support/run_program.h"
#include "ui/row_list_view.h"
#include "ui/tform1.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>

using quarrow::ui::TForm1;

namespace {

struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Arguments as the system gives them, bytes and not text.
CliRun runScan(const QStringList& args)
{
    std::vector<std::string> bytes;
    for (const QString& arg : args)
        bytes.push_back(QFile::encodeName(arg).toStdString());
    const quarrow::testing::ProgramRun ran =
        quarrow::testing::runQuarrowScan(bytes, {.hangGuard = std::chrono::seconds(60)});
    return {ran.end.exitCode, QByteArray::fromStdString(ran.out), QByteArray::fromStdString(ran.err)};
}

}  // namespace

class BadInputMatrixTest : public quarrow::testing::FormTest {
    Q_OBJECT

private:

    void open(const QString& path)
    {
        // A null QString is the fake dialog's Cancel; an empty path is a choice.
        dialogs_.openAnswers.push_back(path.isNull() ? QStringLiteral("") : path);
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
    }

private slots:
    void init() { showNewForm(); }
    void cleanup() { form_.reset(); }

    void unusualInputs_data()
    {
        QTest::addColumn<QByteArray>("path");      // 8-bit file name as the system sees it
        QTest::addColumn<QString>("boxMessage");   // "" when the scan succeeds
        QTest::addColumn<QStringList>("rows");     // the rows shown afterwards
        QTest::addColumn<int>("cliExit");

        const std::string dir = dir_.path().string();
        const auto bytes = [](const std::string& s) { return QByteArray::fromStdString(s); };

        const std::string removed = dir_.write("removed.bin", "gone");
        std::filesystem::remove(removed);
        const std::string fifo = dir + "/fifo";
        ::mkfifo(fifo.c_str(), 0600);
        std::filesystem::create_symlink("loop-b", dir_.path() / "loop-a");
        std::filesystem::create_symlink("loop-a", dir_.path() / "loop-b");
        const std::string odd = dir_.write("a b\nc.bin", "\x01hello\x02");
        const std::string viaFile = dir_.write("plain", "x") + "/child";

        QTest::newRow("missing file") << bytes(dir + "/nothing") << "File not found." << QStringList{} << 1;
        QTest::newRow("removed after choosing") << bytes(removed) << "File not found." << QStringList{} << 1;
        QTest::newRow("empty path") << QByteArray() << "File not found." << QStringList{} << 1;
        QTest::newRow("directory") << bytes(dir) << "File access denied." << QStringList{} << 1;
        QTest::newRow("path through a file") << bytes(viaFile) << "Invalid filename." << QStringList{} << 1;
        QTest::newRow("symlink loop") << bytes(dir + "/loop-a") << "I/O error 40." << QStringList{} << 1;
        QTest::newRow("fifo without writer") << bytes(fifo) << "" << QStringList{""} << 0;
        QTest::newRow("device") << QByteArray("/dev/null") << "" << QStringList{""} << 0;
        QTest::newRow("spaces and newline") << bytes(odd) << "" << QStringList{"hello"} << 0;
    }
    void unusualInputs()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, boxMessage);
        QFETCH(QStringList, rows);
        QFETCH(int, cliExit);

        open(QFile::decodeName(path));
        QCOMPARE(form_->core().SourceFile(), path.toStdString());
        if (boxMessage.isEmpty()) {
            QVERIFY(dialogs_.errors.empty());
            QCOMPARE(form_->Button1->text(), QString("finished"));
        } else {
            QCOMPARE(dialogs_.errors.size(), std::size_t{1});
            QCOMPARE(dialogs_.errors[0].text, boxMessage);
            QCOMPARE(form_->Button1->text(), QString("busy"));
        }
        QCOMPARE(shownRows(), int(rows.size()));
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(form_->ListBox1->model()->index(i, 0).data().toString(), rows[i]);

        const CliRun run = runScan({QFile::decodeName(path)});
        QCOMPARE(run.exitCode, cliExit);
        if (boxMessage.isEmpty()) {
            QCOMPARE(run.err, QByteArray());
            QCOMPARE(QString::fromLatin1(run.out), rows.join('\n') + '\n');
        } else {
            QString expected = "quarrow-scan: " + boxMessage;
            expected.chop(1);  // the box adds the full stop, the command line does not
            QCOMPARE(QString::fromLatin1(run.err), expected + '\n');
        }
    }

    // Qt hands file names to the window as Unicode text, so a name whose
    // bytes are not UTF-8 cannot be chosen in the window: it gets a clear
    // message rather than some other file. The command line takes the bytes
    // as they are.
    void nameThatIsNotUtf8()
    {
        const std::string path = dir_.write("bad\xff\xfe.bin", "\x01hello\x02");
        open(QFile::decodeName(QByteArray::fromStdString(path)));
        QCOMPARE(dialogs_.errors.size(), std::size_t{1});
        QCOMPARE(dialogs_.errors[0].text, QString("File not found."));

        const quarrow::testing::ProgramRun ran = quarrow::testing::runQuarrowScan({path});
        QCOMPARE(ran.end.exitCode, 0);
        QCOMPARE(ran.out, std::string("hello\n"));
    }

    void invalidNumbers_data()
    {
        QTest::addColumn<QString>("text");
        for (const char* text : {"", " ", "12 ", "abc", "1.5", "+-1", "--1", "0x", "$", "x", "0x1g", "$123456789",
                                 "2147483648", "-2147483649", "99999999999999999999", "1e3", "\t1"})
            QTest::newRow(text[0] ? text : "empty") << QString::fromLatin1(text);
        QTest::newRow("arabic-indic digit") << QString::fromUtf8("\u0663");
    }
    void invalidNumbers()
    {
        QFETCH(QString, text);
        const QString fixture = QString::fromStdString(dir_.write("fixture", "one two three"));
        const QString message = "'" + text + "' is not a valid integer value";
        for (QLineEdit* box : {form_->edit3, form_->Edit2}) {
            form_->edit3->setText("30000");
            form_->Edit2->setText("1");
            open(fixture);
            QCOMPARE(shownRows(), 3);
            const auto lastLineBefore = form_->core().LastLine();
            dialogs_.errors.clear();

            box->setText(text);
            open(fixture);
            QCOMPARE(dialogs_.errors.size(), std::size_t{1});
            QCOMPARE(dialogs_.errors[0].text, message + ".");
            QCOMPARE(form_->Button1->text(), QString("busy"));
            QCOMPARE(shownRows(), 3);
            QCOMPARE(form_->core().LastLine(), lastLineBefore);
        }
        for (const char* option : {"--width=", "--max-lines="}) {
            const CliRun run = runScan({option + text, fixture});
            QCOMPARE(run.exitCode, 2);
            QCOMPARE(QString::fromUtf8(run.err), "quarrow-scan: " + message + "\n");
            QCOMPARE(run.out, QByteArray());
        }
    }
};

QTEST_MAIN(BadInputMatrixTest)
#include "bad_input_matrix_test.moc"
