// The real start-up routine, stopped as soon as the main window is shown.
#include "startup_clock.h"
#include "ui/window/main_window.h"
#include "ui/window/startup.h"

#include <QApplication>
#include <QFont>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // The same application font as the program's main().
    app.setFont(QFont(QStringList {QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans"),
                                   QStringLiteral("Noto Color Emoji")}));
    return run_application(app, [](MainWindow &) { report_shown_then_quit(); });
}
