#include "command/command_line.h"
#include "command/headless_commands.h"
#include "config.h"
#include "location/data_location.h"
#include "ui/window/startup.h"

#include <QApplication>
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
    return run_scan_command(line.term);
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
    return run_application(app);
}
