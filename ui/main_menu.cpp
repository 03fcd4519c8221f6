// The menu bar: File, Edit and View before About. Each entry that mirrors a
// button clicks that button, so menu, shortcut and button take one road.

#include "ui/control_table.h"
#include "ui/font_size_box.h"
#include "ui/recent_files.h"
#include "ui/tform1.h"

#include <QAction>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>

namespace quarrow::ui {
namespace {

constexpr auto kInflateKey = "inflate";

QAction* addEntry(QMenu* menu, const char* objectName, const QString& text,
                  const QList<QKeySequence>& keys = {})
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(objectName));
    action->setShortcuts(keys);
    return action;
}

// The platform's keys for a standard command; some platform themes give
// none for a few commands (Quit), and the entry still needs one.
QList<QKeySequence> standardKeys(QKeySequence::StandardKey key, const QKeySequence& fallback)
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (keys.isEmpty())
        keys.append(fallback);
    return keys;
}

}  // namespace

void TForm1::buildMenu()
{
    QMenuBar* bar = menuBar();
    const auto press = [](QPushButton* button) { return [button] { button->click(); }; };

    QMenu* file = bar->addMenu(tr("&File"));
    file->setObjectName("MenuFile");
    connect(addEntry(file, "actionOpen", tr("&Open..."), QKeySequence::keyBindings(QKeySequence::Open)),
            &QAction::triggered, this, press(Button1));
    scanAgainAction_ = addEntry(file, "actionScanAgain", tr("Scan &again"), {QKeySequence(Qt::Key_F5)});
    connect(scanAgainAction_, &QAction::triggered, this, [this] { runCommand(&TForm1::scanAgain); });
    recentMenu_ = file->addMenu(tr("Open &Recent"));
    recentMenu_->setObjectName("MenuOpenRecent");
    connect(recentMenu_, &QMenu::aboutToShow, this, &TForm1::fillRecentMenu);
    file->addSeparator();
    connect(addEntry(file, "actionSave", tr("&Save result..."), QKeySequence::keyBindings(QKeySequence::Save)),
            &QAction::triggered, this, press(Button3));
    file->addSeparator();
    connect(addEntry(file, "actionPrintOptions", tr("Print &options...")), &QAction::triggered, this,
            press(Button8));
    connect(addEntry(file, "actionPrintScreen", tr("&Print screen"), QKeySequence::keyBindings(QKeySequence::Print)),
            &QAction::triggered, this, press(Button7));
    file->addSeparator();
    connect(addEntry(file, "actionExit", tr("E&xit"), standardKeys(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q))),
            &QAction::triggered, this, press(Button2));

    QMenu* edit = bar->addMenu(tr("&Edit"));
    edit->setObjectName("MenuEdit");
    connect(addEntry(edit, "actionCopy", tr("&Copy"), QKeySequence::keyBindings(QKeySequence::Copy)),
            &QAction::triggered, this, [this] { runCommand(&TForm1::copySelectedRow); });
    connect(addEntry(edit, "actionCopyAll", tr("Copy &all rows")), &QAction::triggered, this,
            [this] { runCommand(&TForm1::copyAllRows); });
    connect(addEntry(edit, "actionCopyOffset", tr("Copy &offset")), &QAction::triggered, this,
            [this] { runCommand(&TForm1::copyOffset); });
    connect(addEntry(edit, "actionGoToOffset", tr("&Go to offset..."), {QKeySequence(Qt::CTRL | Qt::Key_G)}),
            &QAction::triggered, this, [this] { runCommand(&TForm1::goToOffset); });
    edit->addSeparator();
    connect(addEntry(edit, "actionFind", tr("&Find"), QKeySequence::keyBindings(QKeySequence::Find)),
            &QAction::triggered, this, &TForm1::focusSearchBox);
    connect(addEntry(edit, "actionFindNext", tr("Find &next"), {QKeySequence(Qt::Key_F3)}), &QAction::triggered,
            this, press(Button5));
    connect(addEntry(edit, "actionNewSearch", tr("New &search"), {QKeySequence(Qt::SHIFT | Qt::Key_F3)}),
            &QAction::triggered, this, press(Button6));

    QMenu* view = bar->addMenu(tr("&View"));
    view->setObjectName("MenuView");
    QList<QKeySequence> bigger = QKeySequence::keyBindings(QKeySequence::ZoomIn);
    bigger.append(QKeySequence(Qt::CTRL | Qt::Key_Equal));
    // The box's own arrows: one step, never past 8 or 16.
    connect(addEntry(view, "actionBiggerFont", tr("&Bigger font"), bigger), &QAction::triggered, this,
            [this] { SpinEdit1->stepUp(); });
    connect(addEntry(view, "actionSmallerFont", tr("&Smaller font"), QKeySequence::keyBindings(QKeySequence::ZoomOut)),
            &QAction::triggered, this, [this] { SpinEdit1->stepDown(); });
    connect(addEntry(view, "actionNormalFont", tr("&Normal font"), {QKeySequence(Qt::CTRL | Qt::Key_0)}),
            &QAction::triggered, this, [this] { SpinEdit1->setValue(FontSizeBox::kMinimum); });
    view->addSeparator();
    connect(addEntry(view, "actionResetList", tr("&Reset list")), &QAction::triggered, this, press(Button4));
    view->addSeparator();
    connect(addEntry(view, "actionStrings", tr("S&trings..."), {QKeySequence(Qt::CTRL | Qt::Key_T)}),
            &QAction::triggered, this, &TForm1::showStringsWindow);
    // Read by the next scan; remembered across runs.
    view->addSeparator();
    inflateAction_ = addEntry(view, "actionInflate", tr("Look &inside compressed data"));
    inflateAction_->setCheckable(true);
    inflateAction_->setChecked(QSettings().value(kInflateKey, false).toBool());
    connect(inflateAction_, &QAction::toggled, this, [](bool on) { QSettings().setValue(kInflateKey, on); });

    QMenu* about = bar->addMenu(QString::fromUtf8(kAboutTitle.data(), static_cast<qsizetype>(kAboutTitle.size())));
    about->setObjectName("MainMenu1About");
    for (const std::string_view entry : kAboutEntries) {
        // Plain text: no "&" prefixes in these lines.
        QString text = QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size()));
        text.replace(u'&', QStringLiteral("&&"));
        about->addAction(text);
    }
    updateScanAgain();
}

void TForm1::updateScanAgain()
{
    const QString path = QFile::decodeName(QByteArray::fromStdString(core_.SourceFile()));
    scanAgainAction_->setEnabled(!path.isEmpty());
    // The entry names the file, so the user sees which file the list shows.
    QString name = QFileInfo(path).fileName();
    name.replace(u'&', QStringLiteral("&&"));
    scanAgainAction_->setText(path.isEmpty() ? tr("Scan &again") : tr("Scan &again: %1").arg(name));
    scanAgainAction_->setToolTip(path);
    scanAgainAction_->setStatusTip(path);
}

void TForm1::fillRecentMenu()
{
    recentMenu_->clear();
    const QStringList files = RecentFiles().files();
    for (const QString& path : files) {
        QString text = path;
        text.replace(u'&', QStringLiteral("&&"));
        QAction* entry = recentMenu_->addAction(text);
        // A file that is gone stays listed, greyed, so the list keeps its order.
        entry->setEnabled(QFileInfo::exists(path));
        connect(entry, &QAction::triggered, this, [this, path] { openGivenFile(path); });
    }
    if (!files.isEmpty())
        recentMenu_->addSeparator();
    QAction* clear = recentMenu_->addAction(tr("&Clear Menu"));
    clear->setObjectName("actionClearRecent");
    clear->setEnabled(!files.isEmpty());
    connect(clear, &QAction::triggered, this, [] { RecentFiles().clear(); });
}

}  // namespace quarrow::ui
