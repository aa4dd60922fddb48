// The real start-up routine, stopped as soon as the main window is shown.
#include "ui/main_window.h"
#include "ui/startup.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return run_application(app, [](MainWindow &) { QTimer::singleShot(0, qApp, &QApplication::quit); });
}
