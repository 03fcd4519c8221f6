// Scans that take a while: the progress dialog, Cancel (button, Escape,
// closing the window) and scans too short to show anything.

#include "ui/row_list_view.h"
#include "support/form_test.h"
#include "support/open_fifo.h"
#include "ui/tform1.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using quarrow::testing::OpenFifo;
using quarrow::ui::TForm1;

namespace {

long residentKiB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Records whether a progress dialog was ever shown.
class ProgressWatcher : public QObject {
public:
    ProgressWatcher() { qApp->installEventFilter(this); }
    ~ProgressWatcher() override { qApp->removeEventFilter(this); }
    bool shown = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(watched))
            shown = true;
        return false;
    }
};

}  // namespace

class UiLongScanTest : public quarrow::testing::FormTest {
    Q_OBJECT

private:

    // Clicks "open file" on `path`; once the progress dialog shows, checks
    // that it is modal and runs `act` on it.
    bool openAndActOnProgress(const std::string& path, const std::function<void(QProgressDialog&)>& act)
    {
        bool acted = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* progress = form_->findChild<QProgressDialog*>("ScanProgress");
            if (acted || !progress || !progress->isVisible())
                return;
            acted = true;
            QVERIFY(progress->labelText().contains("bytes read"));
            // The window takes no input meanwhile: "reset" does nothing,
            // nor do menu shortcuts or a click on the menu bar.
            QTest::mouseClick(form_->Button4, Qt::LeftButton);
            QTest::keyClick(form_->Edit1, Qt::Key_X);
            std::vector<std::unique_ptr<QSignalSpy>> triggered;
            for (QAction* action : form_->findChildren<QAction*>())
                triggered.push_back(std::make_unique<QSignalSpy>(action, &QAction::triggered));
            // Through the window system, as real keys come, shortcut map and all.
            for (const auto& [key, modifiers] : {std::pair{Qt::Key_F5, Qt::NoModifier}, {Qt::Key_O, Qt::ControlModifier},
                                                 {Qt::Key_F3, Qt::NoModifier}, {Qt::Key_0, Qt::ControlModifier}})
                QTest::keyClick(form_->windowHandle(), key, modifiers);
            QTest::mouseClick(form_->menuBar(), Qt::LeftButton, {}, form_->menuBar()->actionGeometry(form_->menuBar()->actions().first()).center());
            QVERIFY(!form_->menuBar()->activeAction() || !form_->menuBar()->activeAction()->menu()->isVisible());
            for (const auto& spy : triggered)
                QCOMPARE(spy->count(), 0);
            QCOMPARE(form_->Button1->text(), QString("busy"));
            QCOMPARE(form_->Edit1->text(), QString());
            act(*progress);
        });
        poll.start(20);
        dialogs_.openAnswers.push_back(QString::fromStdString(path));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        return acted;
    }

private slots:
    void init() { showNewForm(); }
    void cleanup() { form_.reset(); }

    void cancelKeepsRowsSoFar_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << "button";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("Escape typed into the window") << "escape in window";
    }
    void cancelKeepsRowsSoFar()
    {
        QFETCH(QString, how);
        // 300 letters: two rows of 101 end by length, 98 are still gathering.
        OpenFifo fifo((dir_.path() / "slow").string(), std::string(300, 'a'));
        QVERIFY(fifo.ok());
        const bool acted = openAndActOnProgress(fifo.path(), [&](QProgressDialog& progress) {
            if (how == "button")
                QTest::mouseClick(progress.findChild<QPushButton*>(), Qt::LeftButton);
            else if (how == "escape")
                QTest::keyClick(&progress, Qt::Key_Escape);
            else
                QTest::keyClick(form_->ListBox1, Qt::Key_Escape);
        });
        QVERIFY(acted);
        QVERIFY(dialogs_.errors.empty());
        QCOMPARE(form_->Button1->text(), QString("cancelled"));
        QCOMPARE(shownRows(), 3);
        QCOMPARE(form_->core().LastLine(), 2);
        QCOMPARE(form_->ListBox1->model()->index(2, 0).data().toString(), QString(98, u'a'));
        QVERIFY(!form_->scanRunning());
        // The window answers again: a new scan runs as usual.
        dialogs_.openAnswers.push_back(QString::fromStdString(dir_.write("small", "abc")));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        QCOMPARE(form_->Button1->text(), QString("finished"));
        QCOMPARE(form_->core().LastLine(), 0);
    }

    void shortScanShowsNoDialog()
    {
        ProgressWatcher watcher;
        dialogs_.openAnswers.push_back(QString::fromStdString(dir_.write("short", std::string(5000, 'z'))));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        QCOMPARE(form_->Button1->text(), QString("finished"));
        QVERIFY(!watcher.shown);
        QCOMPARE(shownRows(), 50);
    }

    // A file past 4 GiB, sparse so it costs no disk: it is read to its end,
    // gives the one empty last row, and the memory held stays flat.
    void sparseFileOverFourGiB()
    {
        const std::string path = (dir_.path() / "sparse.img").string();
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::ftruncate(fd, off_t(5) << 30), 0);
        ::close(fd);
        const long before = residentKiB();
        dialogs_.openAnswers.push_back(QString::fromStdString(path));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        QVERIFY(dialogs_.errors.empty());
        QCOMPARE(form_->Button1->text(), QString("finished"));
        QCOMPARE(shownRows(), 1);
        QCOMPARE(form_->core().LastLine(), 0);
        QVERIFY2(residentKiB() - before < 64 * 1024, qPrintable(QString::number(residentKiB() - before)));
    }

    void closingTheWindowCancelsAndCloses()
    {
        OpenFifo fifo((dir_.path() / "slow").string(), std::string(150, 'b'));
        QVERIFY(fifo.ok());
        const bool acted = openAndActOnProgress(fifo.path(), [&](QProgressDialog&) { form_->close(); });
        QVERIFY(acted);
        QVERIFY(!form_->scanRunning());
        QCOMPARE(form_->Button1->text(), QString("cancelled"));
        QCOMPARE(form_->core().LastLine(), 1);
        QTRY_VERIFY(!form_->isVisible());
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    UiLongScanTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ui_long_scan_test.moc"
