#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Quarrow in Non Text files (EXE DOC DLL PPT ....)");
    window.resize(951, 561);
    window.show();
    return app.exec();
}
