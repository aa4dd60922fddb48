#include "command/command_line.h"
#include "command/headless_commands.h"
#include "config.h"
#include "location/data_location.h"
#include "ui/window/main_window.h"
#include "ui/window/startup.h"
#include "watch/instance_channel.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QMessageBox>

#include <stdexcept>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

// Says that a watch holds the data folder and waits, without a nested loop, for its end:
// true then, false when the person quits first.
bool wait_for_watch(InstanceChannel &channel)
{
    QMessageBox notice(
        QMessageBox::Information, APP_NAME,
        QStringLiteral("Une surveillance est en cours : la fenêtre s'ouvre à sa fin."),
        QMessageBox::Close);
    bool ended = false;
    QObject::connect(&channel, &InstanceChannel::watch_ended, &notice, [&] {
        ended = true;
        notice.done(0);
    });
    QObject::connect(&notice, &QMessageBox::finished, qApp, [] { QCoreApplication::exit(0); });
    notice.show();
    QApplication::exec();
    return ended;
}

} // namespace

int main(int argc, char *argv[])
{
#ifndef Q_OS_WIN
    // Whatever the program creates (the database's journal, a lock file) is its user's alone.
    umask(S_IRWXG | S_IRWXO);
#endif
    const CommandLine line = CommandLine::parse(argc, argv);
    if (line.mode != CommandLine::Mode::Window)
        return run_command(argc, argv, line);
    // The built-in browser (Qt WebEngine, started with its first reading) shares the
    // window's OpenGL contexts; this must be said before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setFont(application_font());
    QApplication::setWindowIcon(
        QIcon(QStringLiteral(":/icons/fr.halcyr_creations.OmbrelisPro.svg")));
    QApplication::setDesktopFileName(APP_ID);

    // Before anything opens a file: every data path of config.h is relative to the working
    // folder, which an installed copy moves to the user's data folder.
    try {
        DataLocation(DataLocation::Inputs::from_process()).apply();
    } catch (const std::exception &error) {
        QMessageBox::critical(nullptr, APP_NAME,
                              QStringLiteral("%1 n'a pas pu démarrer : %2.")
                                  .arg(APP_NAME, QString::fromUtf8(error.what())));
        return 1;
    }
    // One process at a time on the data folder: a watch running without the window keeps it
    // until its end, and the window then takes it and runs later watches itself.
    InstanceChannel channel(QDir::currentPath());
    if (channel.watch_running() && !wait_for_watch(channel))
        return 0;
    return run_application(app, [&channel, &line](MainWindow &window) {
        try {
            channel.listen_as_window();
            QObject::connect(&channel, &InstanceChannel::watch_requested, &window,
                             &MainWindow::run_watch);
        } catch (const std::exception &error) {
            qWarning("%s", error.what());
        }
        if (line.evidence)
            window.show_evidence();
    });
}
