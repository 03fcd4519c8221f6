// The open and save dialogs as the program sets them up: listing a folder
// never reads the files in it, so /proc and /dev list without blocking.

#include "ui/file_dialog.h"

#include <QApplication>
#include <QFile>
#include <QFileSystemModel>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

using quarrow::ui::makeFileDialog;

namespace {

constexpr char kListSwitch[] = "--list-through-dialog";

QFileSystemModel* modelOf(QFileDialog& dialog)
{
    return dialog.findChild<QFileSystemModel*>();
}

// Lists `folder` through an open dialog and waits until its model has every
// entry's icon and type; prints the number of entries.
int listThroughDialog(const QString& folder)
{
    const auto dialog = makeFileDialog(nullptr, {{"all files (*)"}, folder}, QFileDialog::AcceptOpen);
    QFileSystemModel* model = modelOf(*dialog);
    if (model == nullptr)
        return 2;
    // The listing reports back through the event loop, so nothing is missed
    // by connecting now.
    QEventLoop loop;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &loop, [&](const QString& path) {
        if (path == folder)
            loop.quit();
    });
    loop.exec();
    std::printf("%d\n", model->rowCount(model->index(folder)));
    return 0;
}

}  // namespace

class FileDialogTest : public QObject {
    Q_OBJECT

private slots:
    void setsUpBothDialogsAlike_data()
    {
        QTest::addColumn<QFileDialog::AcceptMode>("mode");
        QTest::newRow("open") << QFileDialog::AcceptOpen;
        QTest::newRow("save") << QFileDialog::AcceptSave;
    }
    void setsUpBothDialogsAlike()
    {
        QFETCH(QFileDialog::AcceptMode, mode);
        QTemporaryDir dir;
        const auto dialog = makeFileDialog(nullptr, {{"text file (*.txt)", "any file (*)"}, dir.path()}, mode);
        QCOMPARE(dialog->acceptMode(), mode);
        QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
        QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        QVERIFY(!dialog->testOption(QFileDialog::ReadOnly));
        QCOMPARE(dialog->directory().absolutePath(), dir.path());
        QCOMPARE(dialog->selectedNameFilter(), QString("text file (*.txt)"));
        // The dialog lists through its own model, and that model uses the
        // dialog's icons.
        QFileSystemModel* model = modelOf(*dialog);
        QVERIFY(model != nullptr);
        QCOMPARE(model->iconProvider(), dialog->iconProvider());
    }

    // A file whose name says nothing, holding a PNG signature: a dialog that
    // read it would call it a PNG image.
    void namesTypesFromNamesOnly()
    {
        QTemporaryDir dir;
        const auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        write("picture", png);
        write("picture.png", png);
        write("notes.txt", "plain words\n");
        QVERIFY(QDir().mkdir(dir.filePath("folder")));

        const auto dialog = makeFileDialog(nullptr, {{"all files (*)"}, dir.path()}, QFileDialog::AcceptOpen);
        QFileSystemModel* model = modelOf(*dialog);
        QVERIFY(model != nullptr);
        const auto typeOf = [&](const QString& name) { return model->type(model->index(dir.filePath(name))); };
        QTRY_VERIFY_WITH_TIMEOUT(!typeOf("picture").isEmpty() && !typeOf("picture.png").isEmpty() &&
                                     !typeOf("notes.txt").isEmpty() && !typeOf("folder").isEmpty(),
                                 60000);
        QVERIFY2(!typeOf("picture").contains("PNG", Qt::CaseInsensitive), qPrintable(typeOf("picture")));
        QVERIFY2(typeOf("picture.png").contains("PNG", Qt::CaseInsensitive), qPrintable(typeOf("picture.png")));
        QCOMPARE(typeOf("folder"), QString("Folder"));
        QVERIFY(!model->fileIcon(model->index(dir.filePath("picture"))).isNull());
        QVERIFY(!model->fileIcon(model->index(dir.filePath("folder"))).isNull());
    }

    // Listed in a child process, so a dialog stuck in a read cannot take the
    // test run with it; the deadline only guards against that and is far
    // beyond any normal listing.
    void listsSystemFoldersWithoutBlocking_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("member");
        QTest::newRow("/proc") << "/proc" << "/proc/kmsg";
        QTest::newRow("/dev") << "/dev" << "/dev/null";
    }
    void listsSystemFoldersWithoutBlocking()
    {
        QFETCH(QString, folder);
        QFETCH(QString, member);
        if (!QFileInfo::exists(member))
            QSKIP(qPrintable(member + " does not exist here"));
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {kListSwitch, folder});
        QVERIFY(child.waitForStarted());
        if (!child.waitForFinished(120000)) {
            child.kill();
            child.waitForFinished();
            QFAIL(qPrintable("listing " + folder + " through the dialog never finished"));
        }
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(child.readAllStandardOutput().trimmed().toInt() > 1);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], kListSwitch) == 0)
        return listThroughDialog(QString::fromLocal8Bit(argv[2]));
    FileDialogTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "file_dialog_test.moc"
