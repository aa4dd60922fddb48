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

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace {

void print(FILE *stream, const QString &text)
{
    std::fputs(qUtf8Printable(text), stream);
}

// A command without a window: no display needed, the data folder as the window finds it.
int run_command(int argc, char *argv[], const CommandLine &line)
{
    QCoreApplication app(argc, argv);
    try {
        DataLocation(DataLocation::Inputs::from_process()).apply();
    } catch (const std::exception &error) {
        print(stderr, QStringLiteral("⚠ %1\n").arg(QString::fromUtf8(error.what())));
        return 1;
    }
    return line.mode == CommandLine::Mode::Scan ? run_scan_command(line.term)
                                                : run_watch_command(line.if_due);
}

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
    if (line.mode != CommandLine::Mode::Window) {
#ifdef Q_OS_WIN
        // A windowed executable has no console of its own: it writes to its caller's.
        if (AttachConsole(ATTACH_PARENT_PROCESS)) {
            std::freopen("CONOUT$", "w", stdout);
            std::freopen("CONOUT$", "w", stderr);
        }
#endif
        if (line.mode == CommandLine::Mode::Help) {
            if (!line.error.isEmpty())
                print(stderr, QStringLiteral("⚠ %1\n\n").arg(line.error));
            print(line.error.isEmpty() ? stdout : stderr, CommandLine::help());
            return line.error.isEmpty() ? 0 : 1;
        }
        return run_command(argc, argv, line);
    }
    // The built-in browser (Qt WebEngine, started with its first reading) shares the
    // window's OpenGL contexts; this must be said before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setFont(application_font());
    QApplication::setWindowIcon(
        QIcon(QStringLiteral(":/icons/fr.halcyr_creations.OmbrelisPro.svg")));
    QApplication::setDesktopFileName(QStringLiteral("fr.halcyr_creations.OmbrelisPro"));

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
