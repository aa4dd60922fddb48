/*
 * Brings the program up in a fixed order, from the parser to the event loop. Failures of the sound
 * or the splash are swallowed, while a standard exception from the main window is reported and
 * ends the start with status 1.
 */
#include "ui/window/startup.h"

#include "audio/audio_manager.h"
#include "config.h"
#include "contacts/html_document.h"
#include "ui/widgets/widget_factory.h"
#include "ui/window/main_window.h"
#include "ui/window/splash_screen.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>

#include <memory>

namespace {

int report_start_failure(const std::exception &error)
{
    const QString text
        = QStringLiteral("%1 n'a pas pu démarrer.\n\nFichier de données : %2\n\nErreur : %3")
              .arg(APP_NAME, QDir::toNativeSeparators(QFileInfo(DB_PATH).absoluteFilePath()),
                   QString::fromUtf8(error.what()));
    widgets::message_box(nullptr, QMessageBox::Critical, APP_NAME, text);
    return 1;
}

} // namespace

int run_application(QApplication &app, const std::function<void(MainWindow &)> &on_shown)
{
    HtmlDocument::init_parser();

    // Declared before the splash and the window, which receive its address, so that it is
    // destroyed after them.
    AudioManager audio;
    try {
        audio.startup();
    } catch (...) {
        // The start-up sound is decoration only.
    }

    std::unique_ptr<SplashScreen> splash;
    try {
        splash = std::make_unique<SplashScreen>(&audio);
        splash->show();
        // The event loop is not running yet: without this call the splash might not be painted
        // before the window's construction blocks the thread.
        QApplication::processEvents();
    } catch (...) {
        // A null splash is a normal state from here on, hence the tests before each close().
        splash.reset();
    }

    std::unique_ptr<MainWindow> window;
    try {
        window = std::make_unique<MainWindow>(&audio);
    } catch (const std::exception &error) {
        // The splash stays on top of other windows and could cover the error message.
        if (splash)
            splash->close();
        return report_start_failure(error);
    }
    window->show();
    if (splash)
        splash->close();
    if (on_shown)
        on_shown(*window);
    return app.exec();
}

QFont application_font()
{
    return QFont(QStringList {QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans"),
                              QStringLiteral("Noto Color Emoji")});
}
