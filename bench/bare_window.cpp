// The floor of the start-up benchmark: a bare Qt main window shown the same way.
#include "startup_clock.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1280, 820);
    window.show();
    report_shown_then_quit();
    return app.exec();
}
