// The windows over disk images and several files: View > "Map disk images
// to files" (saved), the main window's row tooltip naming the file, the
// strings window's File and State columns, their sort and filter and the
// export against quarrow-scan's; and the strings window over a folder and
// dropped files, with the jump to a row of another file. The image is an
// ext4 file system built here with mke2fs -d, without mounting.

#include "core/strings_columns.h"
#include "support/form_test.h"
#include "ui/strings_place_filter.h"
#include "ui/strings_table_view.h"
#include "ui/strings_window.h"
#include "ui/tform1.h"

#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

using quarrow::ui::StringsWindow;

namespace {

std::string padded(std::size_t size, std::size_t at, const std::string& marker)
{
    std::string bytes(size, '\x01');
    bytes.replace(at, marker.size(), marker);
    return bytes;
}

bool haveTool(const char* name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string run(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, got);
    ::pclose(pipe);
    return out;
}

}  // namespace

class UiStringsFilesTest : public quarrow::testing::FormTest {
    Q_OBJECT

private:
    StringsWindow* strings_ = nullptr;
    std::string image_;   // the raw image, made once
    std::string opened_;  // the image the main window opened: raw or E01

    QAction* mainAction(const char* name) const { return form_->findChild<QAction*>(name); }

    StringsWindow* openStringsWindow()
    {
        mainAction("actionStrings")->trigger();  // View > Strings...
        auto* window = form_->findChild<StringsWindow*>("StringsWindow");
        if (window)
            (void)QTest::qWaitForWindowExposed(window);
        return window;
    }
    bool settled() const
    {
        return QTest::qWaitFor([this] { return !strings_->viewBusy() && !strings_->scanRunning(); }, 20'000);
    }
    // The header's titles, left to right.
    QStringList titles() const
    {
        QStringList list;
        const QAbstractItemModel* model = strings_->table->model();
        for (int c = 0; c < model->columnCount(); ++c)
            list << model->headerData(c, Qt::Horizontal).toString();
        return list;
    }
    QStringList column(const QString& title) const
    {
        if (!settled())
            return {"<still busy>"};
        const int c = static_cast<int>(titles().indexOf(title));
        QStringList texts;
        const QAbstractItemModel* model = strings_->table->model();
        for (int row = 0; c >= 0 && row < model->rowCount(); ++row)
            texts << model->index(row, c).data().toString();
        return texts;
    }
    // The cell of `title` on the row whose text is `text`.
    QString cellOf(const QString& text, const QString& title) const
    {
        const QStringList texts = column("Text");
        const qsizetype row = texts.indexOf(text);
        return row < 0 ? QStringLiteral("<no row %1>").arg(text) : column(title).value(row);
    }
    void clickHeader(const QString& title)
    {
        QHeaderView* header = strings_->table->horizontalHeader();
        const int section = static_cast<int>(titles().indexOf(title));
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(settled());
    }
    QByteArray readFile(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    // Letters and digits only, so the main window's rows run through it.
    static std::string longText()
    {
        std::string text;
        for (int i = 0; text.size() < 3000; ++i) {
            text += 'L';
            text += std::to_string(10000 + i);
        }
        return text;
    }
    // ext4 with /docs/long.txt (longText()), /docs/live.txt (MKLIVEMARKER at 700) and /notes.txt, and
    // /gone.txt (MKGONEMARKER) deleted; built once.
    void makeImage()
    {
        if (!image_.empty())
            return;
        if (!haveTool("mke2fs") || !haveTool("debugfs"))
            QSKIP("mke2fs or debugfs is missing (e2fsprogs)");
        const std::filesystem::path root = dir_.path() / "ext4-root";
        std::filesystem::create_directories(root / "docs");
        dir_.write("ext4-root/docs/live.txt", padded(800, 700, "MKLIVEMARKER"));
        dir_.write("ext4-root/notes.txt", padded(100, 20, "MKNOTESMARKER"));
        dir_.write("ext4-root/gone.txt", padded(300, 10, "MKGONEMARKER"));
        dir_.write("ext4-root/docs/long.txt", longText());
        const std::string image = (dir_.path() / "ext4.img").string();
        const std::string build = "mke2fs -q -F -t ext4 -b 1024 -N 64 -O ^resize_inode -d '" + root.string() + "' '" +
                                  image + "' 2M >/dev/null 2>&1 && debugfs -w -R 'rm /gone.txt' '" + image +
                                  "' >/dev/null 2>&1";
        QVERIFY2(std::system(build.c_str()) == 0, build.c_str());
        image_ = image;
    }
    // The image as an E01 made by ewfacquire, read through libewf.
    std::string makeE01()
    {
        if (!haveTool("ewfacquire"))
            return {};
        const std::string target = (dir_.path() / "ext4").string();
        if (std::filesystem::exists(target + ".E01"))
            return target + ".E01";
        const std::string acquire = "ewfacquire -q -u -t '" + target + "' -c none -f encase6 '" + image_ +
                                    "' </dev/null >/dev/null 2>&1";
        return std::system(acquire.c_str()) == 0 ? target + ".E01" : std::string();
    }
    void mapAndOpenImage(bool e01 = false)
    {
        makeImage();
        if (image_.empty())
            return;
        opened_ = image_;
        if (e01) {
            opened_ = makeE01();
            if (opened_.empty())
                QSKIP("ewfacquire is missing (ewf-tools)");
        }
        QAction* map = mainAction("actionMapFiles");
        QVERIFY(map);
        map->setChecked(true);
        dialogs_.openAnswers.push_back(QString::fromStdString(opened_));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        QVERIFY(dialogs_.errors.empty());
        QVERIFY(form_->core().places());
    }
    void runStrings()
    {
        strings_->characterSetBox->setCurrentIndex(1);  // printable, as quarrow-scan --printable
        QTest::mouseClick(strings_->runButton, Qt::LeftButton);
        QVERIFY(settled());
        QVERIFY2(strings_->statusLabel->text() == "Finished.", qPrintable(strings_->statusLabel->text()));
    }
    void drop(QWidget* target, const QStringList& paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &dropped);
    }

private slots:
    void init()
    {
        keepSettingsInTemp();
        QSettings().remove("mapFiles");
        showNewForm();
        strings_ = nullptr;
    }
    void cleanup() { form_.reset(); }

    // The setting is a checkable View entry, off at first, remembered by
    // the next window.
    void mapSettingIsSaved()
    {
        QAction* map = mainAction("actionMapFiles");
        QVERIFY(map);
        QVERIFY(map->isCheckable());
        QVERIFY(!map->isChecked());
        QCOMPARE(map->text(), QStringLiteral("&Map disk images to files"));
        map->setChecked(true);
        showNewForm();
        QVERIFY(mainAction("actionMapFiles")->isChecked());
        mainAction("actionMapFiles")->setChecked(false);
        showNewForm();
        QVERIFY(!mainAction("actionMapFiles")->isChecked());
    }

    // Rows are as without mapping; their tooltip adds the file, its state
    // and the offset in it. Unmapped, the tooltip is the offset alone.
    void rowTooltipNamesTheFile()
    {
        makeImage();
        if (image_.empty())
            return;
        dialogs_.openAnswers.push_back(QString::fromStdString(image_));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        QStringList plain;
        for (int i = 0; i < shownRows(); ++i)
            plain << shownRow(i);
        // Where a row ends depends on the letters the image's random fields
        // happen to hold, so the marker may be cut between two rows.
        QVERIFY(plain.join(QString()).contains("MKLIVEMARKER"));
        for (int i = 0; i < shownRows(); ++i)
            QVERIFY(!form_->ListBox1->model()->index(i, 0).data(Qt::ToolTipRole).toString().contains("file"));

        mapAndOpenImage();
        QStringList mapped;
        for (int i = 0; i < shownRows(); ++i)
            mapped << shownRow(i);
        QCOMPARE(mapped, plain);
        // A row that begins inside /docs/long.txt: its tooltip names the
        // file and the offset where the row's text is found in it.
        const QString content = QString::fromStdString(longText());
        bool checked = false;
        for (int i = 0; i < shownRows() && !checked; ++i) {
            const QString tip = form_->ListBox1->model()->index(i, 0).data(Qt::ToolTipRole).toString();
            QVERIFY2(tip.startsWith("offset 0x"), qPrintable(tip));
            const QRegularExpressionMatch match =
                QRegularExpression("\\nfile /docs/long.txt \\(allocated\\), offset 0x[0-9A-F]+ \\(([0-9]+)\\) in the file")
                    .match(tip);
            if (!match.hasMatch())
                continue;
            const qsizetype at = match.captured(1).toLongLong();
            if (content.mid(at, shownRow(i).size()) == shownRow(i))
                checked = true;
        }
        QVERIFY(checked);
    }

    // The strings window over the mapped image, raw and as an E01: File and
    // State columns, sorted and filtered, and the export is quarrow-scan's
    // to the byte.
    void filesAndStatesOfAnImage_data()
    {
        QTest::addColumn<bool>("e01");
        QTest::newRow("raw") << false;
        QTest::newRow("E01") << true;
    }
    void filesAndStatesOfAnImage()
    {
        QFETCH(bool, e01);
        mapAndOpenImage(e01);
        if (image_.empty())
            return;
        strings_ = openStringsWindow();
        QVERIFY(strings_);
        runStrings();
        QVERIFY2(titles().contains("File") && titles().contains("State"), qPrintable(titles().join(',')));
        QCOMPARE(cellOf("MKLIVEMARKER", "File"), QStringLiteral("/docs/live.txt"));
        QCOMPARE(cellOf("MKLIVEMARKER", "State"), QStringLiteral("allocated"));
        QCOMPARE(cellOf("MKNOTESMARKER", "File"), QStringLiteral("/notes.txt"));
        const QString goneState = cellOf("MKGONEMARKER", "State");
        QVERIFY2(goneState == "deleted" || goneState == "unallocated", qPrintable(goneState));

        // The export holds the fields quarrow-scan --map-files writes.
        const QString exported = QString::fromStdString((dir_.path() / "strings.csv").string());
        dialogs_.saveAnswers.push_back(exported);
        dialogs_.saveFilterAnswers.push_back(0);
        QTest::mouseClick(strings_->exportButton, Qt::LeftButton);
        QVERIFY(dialogs_.errors.empty());
        std::string command = QCoreApplication::applicationDirPath().toStdString();
        command.insert(0, 1, '\'');
        command += "/quarrow-scan' --strings --printable --map-files --format=csv '";
        command += opened_;
        command += "' 2>/dev/null";
        const std::string cli = run(command);
        QVERIFY(cli.find("fs_path") != std::string::npos);
        QCOMPARE(readFile(exported).toStdString(), cli);

        // Sorted by File: paths in byte order, those without a file first.
        clickHeader("File");
        QStringList files = column("File");
        QStringList sorted = files;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(files, sorted);

        // Filtered by a part of the path, then by a state.
        QVERIFY(strings_->placeFilter->isVisible());
        strings_->placeFilter->fileEdit->setText("docs/");
        QVERIFY(settled());
        files = column("File");
        QVERIFY(!files.isEmpty());
        QVERIFY(files.filter("/docs/").size() == files.size());
        QVERIFY(column("Text").contains("MKLIVEMARKER"));
        strings_->placeFilter->fileEdit->clear();
        strings_->placeFilter->stateBox->setCurrentText(goneState);
        QVERIFY(settled());
        QVERIFY(column("Text").contains("MKGONEMARKER"));
        QVERIFY(!column("Text").contains("MKLIVEMARKER"));
        QCOMPARE(column("State").filter(goneState).size(), column("State").size());
    }

    // A folder (File > Open folder...), then two dropped files: one File
    // column of paths, sort and filter across files, and a double-click
    // on a string of a file the main window does not show opens it there
    // and selects its row.
    void severalFiles()
    {
        const std::filesystem::path folder = dir_.path() / "tree";
        std::filesystem::create_directories(folder / "sub");
        const std::string one = dir_.write("tree/one.txt", std::string("zulu one\nalpha one\n"));
        const std::string two = dir_.write("tree/sub/two.txt", std::string("mike two\n"));
        // Not followed, not read: a link back up and a pipe.
        std::filesystem::create_directory_symlink(folder, folder / "sub" / "loop");
        QVERIFY(::mkfifo((folder / "fifo").c_str(), 0600) == 0);
        strings_ = openStringsWindow();
        QVERIFY(strings_);
        strings_->characterSetBox->setCurrentIndex(1);  // printable: spaces too
        dialogs_.folderAnswers.push_back(QString::fromStdString(folder.string()));
        QAction* openFolder = strings_->findChild<QAction*>("actionStringsOpenFolder");
        QVERIFY(openFolder);
        openFolder->trigger();
        QVERIFY(settled());
        QVERIFY(titles().contains("File"));
        QVERIFY(!titles().contains("State"));
        QCOMPARE(column("Text"), QStringList({"zulu one", "alpha one", "mike two"}));
        QCOMPARE(column("File"), QStringList({QString::fromStdString(one), QString::fromStdString(one),
                                              QString::fromStdString(two)}));
        // Sorting and filtering run over every file's strings.
        clickHeader("Text");
        QCOMPARE(column("Text"), QStringList({"alpha one", "mike two", "zulu one"}));
        strings_->filterEdit->setText("o");
        strings_->placeFilter->fileEdit->setText("sub/");
        QVERIFY(settled());
        QCOMPARE(column("Text"), QStringList({"mike two"}));
        strings_->placeFilter->fileEdit->clear();
        strings_->filterEdit->clear();
        QVERIFY(settled());

        // Two files dropped on the window.
        const std::string third = dir_.write("third.txt", std::string("third file text\n"));
        drop(strings_, {QString::fromStdString(third), QString::fromStdString(two)});
        QVERIFY(settled());
        QCOMPARE(column("File").size(), 2);
        QVERIFY(column("Text").contains("third file text"));

        // The main window shows another file; a double-click on mike two
        // opens two.txt there and selects the row holding it.
        dialogs_.openAnswers.push_back(QString::fromStdString(one));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        const int row = static_cast<int>(column("Text").indexOf("mike two"));
        QVERIFY(row >= 0);
        const QRect rect = strings_->table->visualRect(strings_->table->model()->index(row, 0));
        QTest::mouseClick(strings_->table->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(strings_->table->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(form_->core().SourceFile(), two);
        QVERIFY(form_->ListBox1->selectedRow() >= 0);
        // The main window keeps letters and digits: "mike two" is its row "miketwo".
        QCOMPARE(shownRow(static_cast<int>(form_->ListBox1->selectedRow())), QStringLiteral("miketwo"));
    }
};

QTEST_MAIN(UiStringsFilesTest)
#include "ui_strings_files_test.moc"
