// Program start: the command line, then the one window, the real dialogs and
// the event loop. Every handler of the window turns its failures into the
// error box before returning (TForm1::runCommand), so no exception reaches
// the event loop.

#include "app/command_line.h"
#include "ui/qt_dialogs.h"
#include "ui/tform1.h"
#include "app/window_icon.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

using quarrow::app::StartOptions;

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;

// The one place where a FILE named on the command line reaches the window,
// once the window is shown.
void openGivenFile(quarrow::ui::TForm1& window, const std::optional<QString>& file)
{
    if (!file)
        return;
    // Once the event loop runs, so the window is on screen while it scans.
    QTimer::singleShot(0, &window, [&window, path = *file] { window.openGivenFile(path); });
}

}  // namespace

int main(int argc, char* argv[])
{
    // The command line is read before QApplication exists, so --help and
    // --version need no display.
    StartOptions start;
    try {
        start = quarrow::app::parseStartOptions(quarrow::app::argumentsOf(argc, argv));
    } catch (const quarrow::app::StartUsageError& e) {
        std::fprintf(stderr, "quarrow: %s\n%s", e.what(), quarrow::app::usageLine().c_str());
        return kExitUsage;
    }
    if (start.help) {
        std::fputs(quarrow::app::helpText().c_str(), stdout);
        return kExitOk;
    }
    if (start.version) {
        std::puts("quarrow " QUARROW_VERSION);
        return kExitOk;
    }

    // Qt sees the program name only: the command line is read above, and a
    // FILE that looks like one of Qt's own options must stay a FILE.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    // Where QSettings keeps the recent files and the menu's choices.
    QCoreApplication::setOrganizationName(QStringLiteral("quarrow"));
    QCoreApplication::setApplicationName(QStringLiteral("quarrow"));
    // Ties the window to its desktop entry, which names its icon, where the
    // desktop asks (Wayland's app id); the title-bar icon is set directly.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUARROW_APP_ID));
    QApplication::setWindowIcon(quarrow::app::windowIcon());
    quarrow::ui::QtDialogs dialogs;
    quarrow::ui::TForm1 Form1(dialogs);
    Form1.showCentred();
    openGivenFile(Form1, start.file);
    app.exec();
    return 0;
}
