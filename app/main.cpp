// Program start: the one window, the real dialogs, the event loop.
// Every handler of the window turns its failures into the error box before
// returning (TForm1::runCommand), so no exception reaches the event loop.

#include "qt_dialogs.h"
#include "tform1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    quarrow::ui::QtDialogs dialogs;
    quarrow::ui::TForm1 Form1(dialogs);
    Form1.showCentred();
    app.exec();
    return 0;
}
