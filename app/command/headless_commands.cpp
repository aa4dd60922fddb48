#include "command/headless_commands.h"

#include "config.h"
#include "location/data_location.h"
#include "scan/scan_command.h"
#include "scan/workspace.h"
#include "watch/desktop_notifier.h"
#include "watch/instance_channel.h"
#include "watch/watch_notice.h"
#include "watch/watch_record.h"
#include "watch/watch_run.h"
#include "watch/watch_settings.h"
#include "web/curl_http_client.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

void print(FILE *stream, const QString &line)
{
    std::fputs(qUtf8Printable(line + QLatin1Char('\n')), stream);
    std::fflush(stream);
}

int fail(const QString &message)
{
    print(stderr, QStringLiteral("⚠ %1").arg(message));
    return 1;
}

// How long a `--watch` waits for the window's answer, and for the person to open the
// notification before it ends.
constexpr int WINDOW_ANSWER_MS = 3000;
constexpr int NOTICE_WAIT_MS = 60 * 60 * 1000;

// Shows `text` as a notification and waits, without holding the folder, until it is opened
// (the window then starts on the evidence), closed or left for NOTICE_WAIT_MS.
void notify(const QString &text)
{
    DesktopNotifier notifier;
    if (!notifier.available()) {
        print(stdout, text);
        return;
    }
    QObject::connect(&notifier, &DesktopNotifier::failed, &notifier, [text](const QString &why) {
        print(stderr, QStringLiteral("⚠ Notification non affichée : %1").arg(why));
        print(stdout, text);
        QCoreApplication::exit(0);
    });
    QObject::connect(&notifier, &DesktopNotifier::closed, &notifier,
                     [] { QCoreApplication::exit(0); });
    QObject::connect(&notifier, &DesktopNotifier::open_requested, &notifier, [] {
        QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                {QStringLiteral("--evidence")});
        QCoreApplication::exit(0);
    });
    QTimer::singleShot(NOTICE_WAIT_MS, &notifier, [] { QCoreApplication::exit(0); });
    notifier.notify(text);
    QCoreApplication::exec();
}

} // namespace

int run_command(int argc, char *argv[], const CommandLine &line)
{
#ifdef Q_OS_WIN
    // A windowed executable has no console of its own: it writes to its caller's.
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
#endif
    if (line.mode == CommandLine::Mode::Help) {
        if (line.error.isEmpty()) {
            std::fputs(qUtf8Printable(CommandLine::help()), stdout);
            return 0;
        }
        print(stderr, QStringLiteral("⚠ %1\n").arg(line.error));
        std::fputs(qUtf8Printable(CommandLine::help()), stderr);
        return 1;
    }
    QCoreApplication app(argc, argv);
    try {
        DataLocation(DataLocation::Inputs::from_process()).apply();
    } catch (const std::exception &error) {
        return fail(QString::fromUtf8(error.what()));
    }
    return line.mode == CommandLine::Mode::Scan ? run_scan_command(line.term)
                                                : run_watch_command(line.if_due);
}

int run_scan_command(const QString &term, std::shared_ptr<HttpClient> http)
{
    std::optional<QString> error;
    try {
        Workspace workspace(DB_PATH);
        ScanCommand command(workspace, http ? std::move(http) : std::make_shared<CurlHttpClient>());
        workspace.set_outlets({[](const QString &line) { print(stdout, line); },
                               [](const QString &) {},
                               [&command] { return command.run().session().busy(); }});
        QObject::connect(&command, &ScanCommand::finished, &command,
                         [&error](const QString &failure) {
                             error = failure;
                             QCoreApplication::exit(0);
                         });
        command.start(term);
        QCoreApplication::exec();
        const quint64 lost = workspace.close_writer(QDeadlineTimer(ScanSession::CLOSE_WAIT_MS));
        if (lost > 0 && error && error->isEmpty())
            error = QStringLiteral("%1 enregistrement(s) abandonné(s) : le disque ne répond pas")
                        .arg(lost);
    } catch (const std::exception &failure) {
        return fail(QString::fromUtf8(failure.what()));
    }
    if (!error)
        return fail(QStringLiteral("scan interrompu"));
    return error->isEmpty() ? 0 : fail(*error);
}

int run_watch_command(bool if_due, std::shared_ptr<HttpClient> http)
{
    const QDateTime started = QDateTime::currentDateTime();
    WatchCounts counts;
    QStringList errors;
    WatchSettings settings;
    // The settings of a folder that cannot be made read as none: say what is wrong instead.
    const QString data_folder = QFileInfo(DB_PATH).absolutePath();
    if (!QDir().mkpath(data_folder))
        return fail(QStringLiteral("Dossier de données inutilisable : %1").arg(data_folder));
    try {
        settings = WatchSettings::load(WATCH_SETTINGS_PATH);
        if (if_due && !watch_frequency::is_due(settings.frequency, settings.last_watch, started)) {
            print(stdout,
                  QStringLiteral("Surveillance non due : la dernière date du %1.")
                      .arg(settings.last_watch.toString(QStringLiteral("dd/MM/yyyy HH:mm"))));
            return 0;
        }
        if (settings.identifiers.isEmpty())
            return fail(QStringLiteral("Aucun identifiant à surveiller : choisissez-les dans "
                                       "« 🔔 Surveillance »."));
        std::optional<InstanceChannel> channel(std::in_place, QDir::currentPath());
        if (channel->ask_window_to_watch(WINDOW_ANSWER_MS)) {
            print(stdout, QStringLiteral("La fenêtre ouverte fait la surveillance."));
            return 0;
        }
        channel->listen_as_watch();
        {
            Workspace workspace(DB_PATH);
            WatchRun run(workspace, http ? std::move(http) : std::make_shared<CurlHttpClient>());
            workspace.set_outlets({[](const QString &line) { print(stdout, line); },
                                   [](const QString &) {}, [] { return true; }});
            QObject::connect(&run, &WatchRun::finished, &run,
                             [&](const WatchCounts &found, const QStringList &failures) {
                                 counts = found;
                                 errors = failures;
                                 QCoreApplication::exit(0);
                             });
            run.start(settings.identifiers, settings.last_watch.date());
            QCoreApplication::exec();
            if (workspace.close_writer(QDeadlineTimer(ScanSession::CLOSE_WAIT_MS)) > 0)
                errors.append(QStringLiteral("des enregistrements ont été abandonnés : le "
                                             "disque ne répond pas"));
        }
        // The folder is free again: a window may open while the notification waits.
        channel.reset();
        record_watch_end(WATCH_SETTINGS_PATH, WATCH_LOG_PATH, settings.identifiers, counts,
                         errors.isEmpty() ? 0 : 1, started);
    } catch (const std::exception &failure) {
        return fail(QString::fromUtf8(failure.what()));
    }
    const QString text = watch_notice_text(counts);
    if (!text.isEmpty())
        notify(text);
    else
        print(stdout, QStringLiteral("Surveillance terminée : rien de nouveau."));
    if (!errors.isEmpty())
        return fail(errors.join(QStringLiteral(" ; ")));
    return 0;
}
