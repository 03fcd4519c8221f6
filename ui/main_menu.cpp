// The menu bar, from one table: File, Edit and View before About. An entry
// that mirrors a button clicks that button, so menu, shortcut and button
// take one road; any other runs its handler as the buttons' handlers run.
// A new command is one entry here and its handler in the menu's file.

#include "ui/control_table.h"
#include "ui/tform1.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>

namespace quarrow::ui {
namespace {

// QSettings keys of the two checkable View entries, read and written with a default QSettings.
constexpr auto kInflateKey = "inflate";
constexpr auto kMapFilesKey = "mapFiles";

// Values index the menus array in buildMenu, so this order must match the order in which File,
// Edit and View are created.
enum class MenuId { File, Edit, View };

enum class EntryKind {
    Command,
    Separator,
    RecentFiles,  // File > Open Recent, filled as it opens
    Inflate,      // View > Look inside compressed data, remembered across runs
    MapFiles,     // View > Map disk images to files, remembered across runs
};

// The platform's keys for a standard command, and one of ours added unless
// already among them (some platform themes give none for Quit, and the
// entry still needs one).
struct MenuKeys {
    // UnknownKey yields no platform bindings, and keysOf then gives only ours, if it is set.
    QKeySequence::StandardKey standard = QKeySequence::UnknownKey;
    QKeyCombination ours = QKeyCombination();
};

struct MenuEntry {
    MenuId menu;
    EntryKind kind;
    const char* objectName;
    const char* text;
    MenuKeys keys;
    void (TForm1::*handler)() = nullptr;
    // A pointer to member resolved against this form in buildMenu. When set, the handler is stored
    // but not called from the menu.
    QPushButton* TForm1::*button = nullptr;  // set: the entry clicks it
};

constexpr MenuEntry command(MenuId menu, const char* objectName, const char* text, MenuKeys keys,
                            void (TForm1::*handler)(), QPushButton* TForm1::*button = nullptr)
{
    return {menu, EntryKind::Command, objectName, text, keys, handler, button};
}

constexpr MenuEntry separator(MenuId menu)
{
    // A separator has no object name, text or handler.
    return {menu, EntryKind::Separator, nullptr, nullptr, {}};
}

using Key = QKeySequence;
constexpr MenuKeys none{};
constexpr MenuKeys standard(QKeySequence::StandardKey key, QKeyCombination ours = QKeyCombination())
{
    return {key, ours};
}
constexpr MenuKeys ours(QKeyCombination key)
{
    return {QKeySequence::UnknownKey, key};
}

// Each menu's entries appear in table order. Texts are only marked with QT_TR_NOOP here and
// translated through tr() in buildMenu.
const MenuEntry kMenuEntries[] = {
    command(MenuId::File, "actionOpen", QT_TR_NOOP("&Open..."), standard(Key::Open), &TForm1::Button1Click,
            &TForm1::Button1),
    command(MenuId::File, "actionScanAgain", QT_TR_NOOP("Scan &again"), ours(Qt::Key_F5), &TForm1::scanAgain),
    {MenuId::File, EntryKind::RecentFiles, "MenuOpenRecent", QT_TR_NOOP("Open &Recent"), none},
    separator(MenuId::File),
    command(MenuId::File, "actionSave", QT_TR_NOOP("&Save result..."), standard(Key::Save), &TForm1::Button3Click,
            &TForm1::Button3),
    separator(MenuId::File),
    command(MenuId::File, "actionPrintOptions", QT_TR_NOOP("Print &options..."), none, &TForm1::Button8Click,
            &TForm1::Button8),
    command(MenuId::File, "actionPrintScreen", QT_TR_NOOP("&Print screen"), standard(Key::Print),
            &TForm1::Button7Click, &TForm1::Button7),
    separator(MenuId::File),
    command(MenuId::File, "actionExit", QT_TR_NOOP("E&xit"), standard(Key::Quit, Qt::CTRL | Qt::Key_Q),
            &TForm1::Button2Click, &TForm1::Button2),

    command(MenuId::Edit, "actionCopy", QT_TR_NOOP("&Copy"), standard(Key::Copy), &TForm1::copySelectedRow),
    command(MenuId::Edit, "actionCopyAll", QT_TR_NOOP("Copy &all rows"), none, &TForm1::copyAllRows),
    command(MenuId::Edit, "actionCopyOffset", QT_TR_NOOP("Copy &offset"), none, &TForm1::copyOffset),
    command(MenuId::Edit, "actionGoToOffset", QT_TR_NOOP("&Go to offset..."), ours(Qt::CTRL | Qt::Key_G),
            &TForm1::goToOffset),
    separator(MenuId::Edit),
    command(MenuId::Edit, "actionFind", QT_TR_NOOP("&Find"), standard(Key::Find), &TForm1::focusSearchBox),
    command(MenuId::Edit, "actionFindNext", QT_TR_NOOP("Find &next"), ours(Qt::Key_F3), &TForm1::Button5Click,
            &TForm1::Button5),
    command(MenuId::Edit, "actionNewSearch", QT_TR_NOOP("New &search"), ours(Qt::SHIFT | Qt::Key_F3),
            &TForm1::Button6Click, &TForm1::Button6),

    command(MenuId::View, "actionBiggerFont", QT_TR_NOOP("&Bigger font"),
            standard(Key::ZoomIn, Qt::CTRL | Qt::Key_Equal), &TForm1::biggerFont),
    command(MenuId::View, "actionSmallerFont", QT_TR_NOOP("&Smaller font"), standard(Key::ZoomOut),
            &TForm1::smallerFont),
    command(MenuId::View, "actionNormalFont", QT_TR_NOOP("&Normal font"), ours(Qt::CTRL | Qt::Key_0),
            &TForm1::normalFont),
    separator(MenuId::View),
    command(MenuId::View, "actionResetList", QT_TR_NOOP("&Reset list"), none, &TForm1::Button4Click,
            &TForm1::Button4),
    separator(MenuId::View),
    command(MenuId::View, "actionStrings", QT_TR_NOOP("S&trings..."), ours(Qt::CTRL | Qt::Key_T),
            &TForm1::showStringsWindow),
    separator(MenuId::View),
    {MenuId::View, EntryKind::Inflate, "actionInflate", QT_TR_NOOP("Look &inside compressed data"), none},
    {MenuId::View, EntryKind::MapFiles, "actionMapFiles", QT_TR_NOOP("&Map disk images to files"), none},
};

// Traced: Quit with ours = Ctrl+Q gives the platform's bindings plus Ctrl+Q, unless Ctrl+Q is
// already among them; on a platform with none, the list is just Ctrl+Q.
QList<QKeySequence> keysOf(const MenuKeys& keys)
{
    QList<QKeySequence> list = QKeySequence::keyBindings(keys.standard);
    const QKeySequence ours(keys.ours);
    if (!ours.isEmpty() && !list.contains(ours))
        list.append(ours);
    return list;
}

}  // namespace

void TForm1::buildMenu()
{
    QMenuBar* bar = menuBar();
    // The array order equals MenuId's values.
    QMenu* menus[] = {bar->addMenu(tr("&File")), bar->addMenu(tr("&Edit")), bar->addMenu(tr("&View"))};
    menus[0]->setObjectName("MenuFile");
    menus[1]->setObjectName("MenuEdit");
    menus[2]->setObjectName("MenuView");

    for (const MenuEntry& entry : kMenuEntries) {
        QMenu* menu = menus[static_cast<int>(entry.menu)];
        switch (entry.kind) {
        case EntryKind::Separator:
            menu->addSeparator();
            continue;
        case EntryKind::RecentFiles:
            // Left empty here; fillRecentMenu fills it each time it is about to show.
            recentMenu_ = menu->addMenu(tr(entry.text));
            recentMenu_->setObjectName(QString::fromLatin1(entry.objectName));
            connect(recentMenu_, &QMenu::aboutToShow, this, &TForm1::fillRecentMenu);
            continue;
        case EntryKind::Inflate:
            // Read by the next scan of either window; remembered across runs.
            inflateAction_ = menu->addAction(tr(entry.text));
            inflateAction_->setObjectName(QString::fromLatin1(entry.objectName));
            inflateAction_->setCheckable(true);
            // Off when nothing is stored; each toggle is written at once.
            inflateAction_->setChecked(QSettings().value(kInflateKey, false).toBool());
            connect(inflateAction_, &QAction::toggled, this, [](bool on) { QSettings().setValue(kInflateKey, on); });
            continue;
        case EntryKind::MapFiles:
            mapFilesAction_ = menu->addAction(tr(entry.text));
            mapFilesAction_->setObjectName(QString::fromLatin1(entry.objectName));
            mapFilesAction_->setCheckable(true);
            mapFilesAction_->setChecked(QSettings().value(kMapFilesKey, false).toBool());
            connect(mapFilesAction_, &QAction::toggled, this, [](bool on) { QSettings().setValue(kMapFilesKey, on); });
            continue;
        case EntryKind::Command:
            break;
        }
        QAction* action = menu->addAction(tr(entry.text));
        action->setObjectName(QString::fromLatin1(entry.objectName));
        action->setShortcuts(keysOf(entry.keys));
        if (entry.button) {
            // The buttons must exist before buildMenu runs. The connection's context is the
            // button, so the entry does nothing once the button is gone.
            QPushButton* button = this->*entry.button;
            connect(action, &QAction::triggered, button, [button] { button->click(); });
        } else {
            // The member pointer is copied into the lambda, and runCommand receives the pointer
            // itself.
            connect(action, &QAction::triggered, this, [this, handler = entry.handler] { runCommand(handler); });
        }
    }
    // Found by object name because the loop keeps no pointer to each action; updateScanAgain below
    // needs it.
    scanAgainAction_ = findChild<QAction*>(QStringLiteral("actionScanAgain"));

    // Added after the table's three menus, so About comes last in the bar. Its entries get no
    // handler.
    QMenu* about = bar->addMenu(QString::fromUtf8(kAboutTitle.data(), static_cast<qsizetype>(kAboutTitle.size())));
    about->setObjectName("MainMenu1About");
    for (const std::string_view entry : kAboutEntries) {
        // Plain text: no "&" prefixes in these lines.
        QString text = QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size()));
        text.replace(u'&', QStringLiteral("&&"));
        about->addAction(text);
    }
    // Gives Scan again its text and enabled state for the current source file before the window is
    // first shown.
    updateScanAgain();
}

}  // namespace quarrow::ui
