// The menu bar, its shortcuts, copying, files dropped on the window and the
// recent files, driven on the real window.

#include "ui/font_size_box.h"
#include "ui/row_list_view.h"
#include "support/form_test.h"
#include "ui/tform1.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QUrl>
#include <QtTest>

using quarrow::ui::TForm1;

// Each test gets a fresh window from init and drops it in cleanup; settings and the clipboard are
// emptied before the window is built, so recent files or copied text from one test never carry
// into the next.
class UiMenuTest : public quarrow::testing::FormTest {
    Q_OBJECT

private:
    // QSettings is pointed at this folder in initTestCase, so the recent-file list the window
    // stores is written here rather than into the user's own settings.
    quarrow::testing::TempDir settingsDir_;

    // Looks an action up by its object name; a name the window lacks gives null, and the tests
    // that call this then dereference it directly.
    QAction* action(const char* name) { return form_->findChild<QAction*>(QString::fromLatin1(name)); }
    // Writes the bytes into the test folder, queues that path as the open dialog's answer and only
    // then clicks "open file", so the scan takes the same road a user's click does.
    void open(const std::string& name, const std::string& bytes)
    {
        dialogs_.openAnswers.push_back(QString::fromStdString(dir_.write(name, bytes)));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
    }
    // Rows aaa, bbb, abc and an empty last row.
    void openAaaBbbAbc()
    {
        // Width 1 makes every space end a row once the row holds more than one kept byte, so "aaa
        // bbb abc " yields aaa, bbb, abc and an empty last row, which gives LastLine 3.
        form_->Edit2->setText("1");
        open("rows", "aaa bbb abc ");
        QCOMPARE(form_->core().LastLine(), std::int64_t{3});
    }
    QStringList recentEntries()
    {
        auto* menu = form_->findChild<QMenu*>("MenuOpenRecent");
        // The entries are read after aboutToShow is emitted, without opening the menu on screen;
        // the test relies on the menu rebuilding itself from that signal, which also refreshes the
        // enabled state of each entry.
        emit menu->aboutToShow();
        QStringList texts;
        for (QAction* a : menu->actions()) {
            // Separators and the "clear" entry are left out, and a disabled entry gets a tag, so a
            // deleted file shows up in the comparison as text.
            if (!a->isSeparator() && a->objectName() != "actionClearRecent")
                texts << a->text() + (a->isEnabled() ? "" : " (disabled)");
        }
        return texts;
    }
    void drop(const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        // Aimed at the list's centre in window coordinates, because both events are sent to the
        // window itself, not to the list.
        const QPoint at = form_->ListBox1->geometry().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form_.get(), &enter);
        // A refused drag-enter ends here, as it would for a real drag, so the drop event is only
        // delivered when the window accepted the enter.
        if (!enter.isAccepted())
            return;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form_.get(), &dropped);
    }

private slots:
    void initTestCase()
    {
        // Runs once before any test: native-format, user-scope settings now live under
        // settingsDir_ for the whole run.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(settingsDir_.path().string()));
    }
    void init()
    {
        QSettings().clear();
        QGuiApplication::clipboard()->clear();
        showNewForm();
        // The window has to be active because several tests below send their shortcuts through it.
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }
    void cleanup() { form_.reset(); }

    void menusComeBeforeAboutAndAreAccessible()
    {
        QStringList titles;
        for (QAction* a : form_->menuBar()->actions())
            titles << a->text();
        // Titles are compared with their mnemonic ampersands, and the order pins About as the last
        // entry.
        QCOMPARE(titles, QStringList({"&File", "&Edit", "&View", "&About"}));
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(form_->menuBar());
        QVERIFY(bar);
        // The accessibility tree must report the same four menus; its names carry no ampersand.
        QCOMPARE(bar->childCount(), 4);
        QCOMPARE(bar->child(0)->text(QAccessible::Name), QString("File"));
        QCOMPARE(bar->child(3)->text(QAccessible::Name), QString("About"));
    }

    // Each entry and its shortcut press the button it stands for, once.
    void entriesPressTheirButtons_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("button");
        // Rows with an empty QKeySequence have only a menu entry to trigger; the shortcut half of
        // the test is skipped for them.
        QTest::newRow("Open...") << "actionOpen" << QKeySequence("Ctrl+O") << "Button1";
        QTest::newRow("Save result...") << "actionSave" << QKeySequence("Ctrl+S") << "Button3";
        QTest::newRow("Print options...") << "actionPrintOptions" << QKeySequence() << "Button8";
        QTest::newRow("Print screen") << "actionPrintScreen" << QKeySequence("Ctrl+P") << "Button7";
        QTest::newRow("Find next") << "actionFindNext" << QKeySequence("F3") << "Button5";
        QTest::newRow("New search") << "actionNewSearch" << QKeySequence("Shift+F3") << "Button6";
        QTest::newRow("Reset list") << "actionResetList" << QKeySequence() << "Button4";
        QTest::newRow("Exit") << "actionExit" << QKeySequence("Ctrl+Q") << "Button2";
    }
    void entriesPressTheirButtons()
    {
        QFETCH(QString, entry);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, button);
        auto* target = form_->findChild<QPushButton*>(button);
        QAction* a = form_->findChild<QAction*>(entry);
        QVERIFY(target && a);
        QSignalSpy pressed(target, &QPushButton::clicked);
        // One trigger must click the button exactly once; a count of 2 here would mean the entry
        // presses it twice.
        a->trigger();
        QCOMPARE(pressed.count(), 1);
        if (!keys.isEmpty()) {
            QVERIFY(a->shortcuts().contains(keys));
            // The window is shown, activated and the focus put on the list so the shortcut reaches
            // the window's actions instead of a text box; the count must then reach 2.
            form_->show();
            QVERIFY(QTest::qWaitForWindowActive(form_.get()));
            form_->ListBox1->setFocus();
            QTest::keySequence(form_.get(), keys);
            QCOMPARE(pressed.count(), 2);
        }
    }

    void menuSearchFindsWhatTheButtonFinds()
    {
        openAaaBbbAbc();
        // Find moves the focus to the search box; "b" first appears in row 1 (bbb), and F3 from
        // the list goes on to row 2 (abc).
        QTest::keySequence(form_.get(), QKeySequence::Find);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form_->Edit1));
        QTest::keyClicks(form_->Edit1, "b");
        QTest::keyClick(form_->Edit1, Qt::Key_Return);  // Return presses "search"
        QCOMPARE(form_->Button5->text(), QString("found/Search again"));
        QCOMPARE(form_->Label2->text(), QString("Line = 1"));
        QTest::keyClick(form_->ListBox1, Qt::Key_F3);
        QCOMPARE(form_->Label2->text(), QString("Line = 2"));
        // Find selects the text already there, so typing replaces it.
        QTest::keySequence(form_.get(), QKeySequence::Find);
        QCOMPARE(form_->Edit1->selectedText(), QString("b"));
        QTest::keyClick(form_->ListBox1, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(form_->Button5->text(), QString("search"));
        QCOMPARE(form_->Label2->text(), QString("Line = 0"));
    }

    void copyTakesTheSelectedRowOrAllRows()
    {
        QGuiApplication::clipboard()->setText("before");
        // With no rows held, copy leaves the clipboard as it was, so "before" survives.
        action("actionCopy")->trigger();  // nothing selected
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
        openAaaBbbAbc();
        form_->ListBox1->selectRow(1);
        form_->ListBox1->setFocus();
        QTest::keySequence(form_.get(), QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("bbb"));
        action("actionCopyAll")->trigger();
        // Copy all joins the four rows with line feeds; the empty last row is what gives the
        // trailing "\n".
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("aaa\nbbb\nabc\n"));
        // Ctrl+C in a text box copies that box's text, not a row.
        form_->Edit2->setFocus();
        form_->Edit2->selectAll();
        QTest::keySequence(form_->Edit2, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("1"));
        // After "reset" nothing is held, so nothing is copied.
        QTest::mouseClick(form_->Button4, Qt::LeftButton);
        action("actionCopyAll")->trigger();
        // The clipboard still holds the "1" copied from Edit2, which shows that copy all wrote
        // nothing after the reset.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("1"));
    }

    void fontEntriesStepTheBoxWithinItsRange()
    {
        struct Step {
            const char* keys;
            int size;
        };
        // From 8: Ctrl++ and Ctrl+= each step up (9, 10), Ctrl+- steps down to 9, Ctrl+0 returns
        // to 8, and Ctrl+- at 8 stays at 8, the box's floor.
        const Step steps[] = {{"Ctrl++", 9}, {"Ctrl+=", 10}, {"Ctrl+-", 9}, {"Ctrl+0", 8}, {"Ctrl+-", 8}};
        for (const Step& s : steps) {
            QTest::keySequence(form_.get(), QKeySequence(QString::fromLatin1(s.keys)));
            QCOMPARE(form_->SpinEdit1->value(), s.size);
            QCOMPARE(form_->ListBox1->font().pointSize(), s.size);
        }
        // Twelve steps from 8 would reach 20; the box stops at 16 and the list's font follows it.
        for (int i = 0; i < 12; ++i)
            action("actionBiggerFont")->trigger();
        QCOMPARE(form_->SpinEdit1->value(), 16);
        QCOMPARE(form_->ListBox1->font().pointSize(), 16);
    }

    void scanAgainReadsTheFileOnceMore()
    {
        QAction* again = action("actionScanAgain");
        // Disabled until a file has been opened, since no path is known yet.
        QVERIFY(!again->isEnabled());
        const std::string path = dir_.write("grows", "one");
        dialogs_.openAnswers.push_back(QString::fromStdString(path));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        QVERIFY(again->isEnabled());
        QVERIFY(again->text().contains("grows"));
        // The file is rewritten and the width changed before F5, so the rows prove a fresh read:
        // "two words" at width 2 ends "two" at the space and leaves "words" as the last row.
        dir_.write("grows", "two words");
        form_->Edit2->setText("2");
        QTest::keyClick(form_->ListBox1, Qt::Key_F5);
        QCOMPARE(form_->Button1->text(), QString("finished"));
        QCOMPARE(shownRows(), 2);
        QCOMPARE(shownRow(0), QString("two"));
        // Only the first open asked the dialog; F5 reused the remembered path.
        QCOMPARE(dialogs_.openRequests.size(), std::size_t{1});
    }

    void recentFilesListTheFilesOpenedByAnyRoad()
    {
        QCOMPARE(recentEntries(), QStringList());
        open("first", "a");
        const std::string second = dir_.write("second", "b");
        drop({QUrl::fromLocalFile(QString::fromStdString(second))});
        // Opening "first" again moves it to the top rather than listing it twice, so two entries
        // remain.
        open("first", "a");
        const QString dir = QString::fromStdString(dir_.path().string());
        QCOMPARE(recentEntries(), QStringList({dir + "/first", dir + "/second"}));
        std::filesystem::remove(second);
        // A deleted file stays in the list but disabled.
        QCOMPARE(recentEntries(), QStringList({dir + "/first", dir + "/second (disabled)"}));
        // Choosing an entry opens that file.
        dir_.write("second", "again");
        // Rebuilds the menu so the rewritten "second" is enabled again before entry 1 is
        // triggered.
        recentEntries();
        form_->findChild<QMenu*>("MenuOpenRecent")->actions().at(1)->trigger();
        QCOMPARE(shownRow(0), QString("again"));
        QCOMPARE(recentEntries().first(), dir + "/second");
        // Eleven files keep the newest ten.
        for (int i = 0; i < 11; ++i)
            open(QStringLiteral("f%1").arg(i).toStdString(), "x");
        // Eleven new files f0 to f10 push out everything older; only ten entries are kept, newest
        // first.
        QCOMPARE(recentEntries().size(), 10);
        QCOMPARE(recentEntries().first(), dir + "/f10");
        action("actionClearRecent")->trigger();
        QCOMPARE(recentEntries(), QStringList());
    }

    void droppedLocalFilesAreScanned()
    {
        const QUrl first = QUrl::fromLocalFile(QString::fromStdString(dir_.write("first", "dropped")));
        const QUrl second = QUrl::fromLocalFile(QString::fromStdString(dir_.write("second", "other")));
        // A non-local URL is refused at drag-enter, so nothing is scanned and the button keeps
        // "open file".
        drop({QUrl("https://example.org/file.bin")});
        QCOMPARE(form_->Button1->text(), QString("open file"));
        QCOMPARE(shownRows(), 0);
        // Two files dropped together: only the first is scanned, as SourceFile confirms.
        drop({first, second});
        QCOMPARE(form_->Button1->text(), QString("finished"));
        QCOMPARE(shownRows(), 1);
        QCOMPARE(shownRow(0), QString("dropped"));
        QCOMPARE(form_->core().SourceFile(), first.toLocalFile().toStdString());
        // A missing file gives the same box as the dialog road.
        drop({QUrl::fromLocalFile(QString::fromStdString((dir_.path() / "missing").string()))});
        QCOMPARE(dialogs_.errors.size(), std::size_t{1});
        QCOMPARE(dialogs_.errors[0].text, QString("File not found."));
    }

    void openGivenFileIsTheOpenRoad()
    {
        form_->openGivenFile(QString::fromStdString(dir_.write("given", "hello")));
        QCOMPARE(form_->Button1->text(), QString("finished"));
        QCOMPARE(shownRow(0), QString("hello"));
        // A folder given here fails with the access error, and Button1 is left at "busy" from the
        // attempt.
        form_->openGivenFile(QString::fromStdString(dir_.path().string()));
        QCOMPARE(dialogs_.errors.size(), std::size_t{1});
        QCOMPARE(dialogs_.errors[0].text, QString("File access denied."));
        QCOMPARE(form_->Button1->text(), QString("busy"));
    }
};

QTEST_MAIN(UiMenuTest)
#include "ui_menu_test.moc"
