#include "config.h"
#include "location/data_location.h"
#include "ui/window/startup.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

#include <stdexcept>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

int main(int argc, char *argv[])
{
#ifndef Q_OS_WIN
    // Whatever the program creates (the database's journal, a lock file) is its user's alone.
    umask(S_IRWXG | S_IRWXO);
#endif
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
