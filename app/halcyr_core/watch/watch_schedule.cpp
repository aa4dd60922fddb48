/*
 * Puts in place, and takes away, what starts the watch without the window. On Linux the unit files
 * are written first, then systemctl is asked to reload and enable them; when the reload does not
 * succeed, an autostart entry takes their place. On Windows a temporary XML file is handed to
 * schtasks. Both ways call the scheduler through run(), which reduces a call to an exit status,
 * and report failures by throwing through fail(). Removal disables the timer before deleting its
 * files.
 */
#include "watch/watch_schedule.h"

#include "watch/watch_task.h"
#include "watch/watch_units.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace {

// The calls block the caller: a scheduler that hangs can take up to 5 seconds to start and then 20
// seconds to run before it is killed.
constexpr int START_TIMEOUT_MS = 5000;
constexpr int RUN_TIMEOUT_MS = 20000;

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write leaves
// the previous file as it was. The folder has to exist before open(), hence the order of the
// tests.
void write_file(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly)
        || file.write(content) != content.size() || !file.commit())
        fail(QStringLiteral("Impossible d'écrire %1 : %2")
                 .arg(QDir::toNativeSeparators(path), file.errorString()));
}

// A missing file counts as removed, so callers need not check which files were installed.
void remove_file(const QString &path)
{
    QFile file(path);
    if (file.exists() && !file.remove())
        fail(QStringLiteral("Impossible de supprimer %1 : %2")
                 .arg(QDir::toNativeSeparators(path), file.errorString()));
}

// What the scheduler said, for a message: its error output, or that it did not answer.
QString said(const QString &errors)
{
    const QString text = errors.trimmed();
    return text.isEmpty() ? QStringLiteral("pas de réponse") : text;
}

} // namespace

WatchSchedule::Setup WatchSchedule::Setup::from_process()
{
    Setup setup;
    setup.executable = QCoreApplication::applicationFilePath();
    // The scheduled watch will run in the folder that is current at this moment, so relative paths
    // resolve there.
    setup.working_folder = QDir::currentPath();
#ifdef Q_OS_WIN
    setup.scheduler = QStandardPaths::findExecutable(QStringLiteral("schtasks"));
    setup.task_folder = QDir::tempPath();
#else
    // A relative XDG_CONFIG_HOME is invalid and is ignored, as the base-directory rules say.
    const QString config_home = qEnvironmentVariable("XDG_CONFIG_HOME");
    setup.config_home = config_home.isEmpty() || QDir::isRelativePath(config_home)
        ? QDir::home().filePath(QStringLiteral(".config"))
        : config_home;
    // Empty when systemctl is not found, which sends install() straight to the autostart entry.
    setup.scheduler = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
#endif
    return setup;
}

WatchSchedule::WatchSchedule(Setup setup) : m_setup(std::move(setup)) { }

QString WatchSchedule::service_path() const
{
    return QDir(m_setup.config_home)
        .filePath(QStringLiteral("systemd/user/") + watch_units::SERVICE_NAME);
}

QString WatchSchedule::timer_path() const
{
    return QDir(m_setup.config_home)
        .filePath(QStringLiteral("systemd/user/") + watch_units::TIMER_NAME);
}

QString WatchSchedule::autostart_path() const
{
    return QDir(m_setup.config_home)
        .filePath(QStringLiteral("autostart/") + watch_units::AUTOSTART_NAME);
}

QString WatchSchedule::describe(Method method)
{
    switch (method) {
    case Method::SystemdTimer:
        return QStringLiteral("minuteur systemd de l'utilisateur");
    case Method::Autostart:
        return QStringLiteral("lancement à l'ouverture de session");
    case Method::TaskScheduler:
        return QStringLiteral("tâche planifiée de Windows");
    }
    // Reached only by a value outside the enumeration; leaving out a default case lets compilers
    // warn when a new method is not handled.
    return {};
}

WatchSchedule::Method WatchSchedule::install(WatchFrequency frequency, const QDateTime &now)
{
#ifdef Q_OS_WIN
    return install_task(frequency, now);
#else
    Q_UNUSED(now);
    // Goes first so that a move to the systemd timer does not leave two things starting the watch.
    remove_file(autostart_path());
    if (!m_setup.scheduler.isEmpty()) {
        const QByteArray service
            = watch_units::service(m_setup.executable, m_setup.working_folder).toUtf8();
        const QByteArray timer = watch_units::timer(frequency).toUtf8();
        try {
            write_file(service_path(), service);
            write_file(timer_path(), timer);
        } catch (...) {
            // QFile::remove() returns false where remove_file() would throw, so a failed clean-up
            // cannot replace the exception being rethrown.
            QFile::remove(service_path());
            QFile::remove(timer_path());
            throw;
        }
        // The reload has two uses: it makes systemd read the new units, and its result tells
        // whether a user systemd answers. Failure here means falling back to autostart, while
        // failure to enable afterwards is an error.
        if (systemctl({QStringLiteral("--user"), QStringLiteral("daemon-reload")})) {
            QString errors;
            if (systemctl({QStringLiteral("--user"), QStringLiteral("enable"),
                           QStringLiteral("--now"), watch_units::TIMER_NAME},
                          &errors))
                return Method::SystemdTimer;
            remove_file(service_path());
            remove_file(timer_path());
            // Makes systemd forget the units just deleted. No error string is passed, so the
            // message below still quotes what the enable command said.
            systemctl({QStringLiteral("--user"), QStringLiteral("daemon-reload")});
            fail(QStringLiteral("systemd n'a pas activé le minuteur %1 : %2")
                     .arg(watch_units::TIMER_NAME, said(errors)));
        }
        // No user systemd answers: the watch runs at login instead.
        remove_file(service_path());
        remove_file(timer_path());
    }
    // Also reached directly when the setup has no scheduler.
    write_file(autostart_path(),
               watch_units::autostart_entry(m_setup.executable, m_setup.working_folder).toUtf8());
    return Method::Autostart;
#endif
}

void WatchSchedule::uninstall()
{
#ifdef Q_OS_WIN
    uninstall_task();
#else
    // Read before the files are deleted, because it decides afterwards whether a reload is needed.
    const bool had_units = QFileInfo::exists(service_path()) || QFileInfo::exists(timer_path());
    QString errors;
    // With no timer file or no systemctl there is nothing to ask, and the timer counts as stopped.
    // Otherwise it is disabled while its unit file still exists, since systemctl may not know the
    // unit once the file is gone.
    const bool stopped = !QFileInfo::exists(timer_path()) || m_setup.scheduler.isEmpty()
        || systemctl({QStringLiteral("--user"), QStringLiteral("disable"), QStringLiteral("--now"),
                      watch_units::TIMER_NAME},
                     &errors);
    remove_file(service_path());
    remove_file(timer_path());
    remove_file(autostart_path());
    if (!had_units || m_setup.scheduler.isEmpty())
        return;
    // A user systemd that answers the reload refused to stop the timer; one that does not
    // answer runs nothing.
    if (systemctl({QStringLiteral("--user"), QStringLiteral("daemon-reload")}) && !stopped)
        fail(QStringLiteral("systemd n'a pas arrêté le minuteur %1 : %2")
                 .arg(watch_units::TIMER_NAME, said(errors)));
#endif
}

// On a failed start or a timeout, `errors` is left untouched, so said() turns a string that is
// still empty into "pas de réponse".
int WatchSchedule::run(const QStringList &arguments, QString *errors) const
{
    QProcess process;
    process.start(m_setup.scheduler, arguments);
    if (!process.waitForStarted(START_TIMEOUT_MS))
        return -1;
    if (!process.waitForFinished(RUN_TIMEOUT_MS)) {
        process.kill();
        // Waits for the killed process to end, so that the QProcess is not destroyed while it
        // still runs.
        process.waitForFinished();
        return -1;
    }
    if (errors)
        *errors = QString::fromLocal8Bit(process.readAllStandardError());
    // An exit code means something only after a normal exit; a crash gives -1 and so cannot pass
    // for success.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool WatchSchedule::systemctl(const QStringList &arguments, QString *errors) const
{
    return run(arguments, errors) == 0;
}

#ifdef Q_OS_WIN
WatchSchedule::Method WatchSchedule::install_task(WatchFrequency frequency, const QDateTime &now)
{
    if (m_setup.scheduler.isEmpty())
        fail(QStringLiteral("Le planificateur de tâches de Windows (schtasks) est introuvable."));
    const QString xml_path
        = QDir(m_setup.task_folder).filePath(QStringLiteral("ombrelis-pro-watch-task.xml"));
    // schtasks reads UTF-16 with its byte-order mark.
    const QString xml = QChar(QChar::ByteOrderMark)
        + watch_task::xml(m_setup.executable, m_setup.working_folder, frequency, now);
    // The size is in bytes, two per UTF-16 unit: a text of 1500 units is written as 3000 bytes.
    write_file(xml_path,
               QByteArray(reinterpret_cast<const char *>(xml.utf16()),
                          xml.size() * qsizetype(sizeof(char16_t))));
    QString errors;
    // /F replaces a task of the same name without asking; a confirmation prompt would wait for an
    // answer until the timeout.
    const int status
        = run({QStringLiteral("/Create"), QStringLiteral("/TN"), watch_task::TASK_NAME,
               QStringLiteral("/XML"), QDir::toNativeSeparators(xml_path), QStringLiteral("/F")},
              &errors);
    // Deleted before the status is looked at, so the file goes whether or not the task was
    // created.
    QFile::remove(xml_path);
    if (status != 0)
        fail(QStringLiteral("La tâche planifiée n'a pas pu être créée : %1").arg(said(errors)));
    return Method::TaskScheduler;
}

void WatchSchedule::uninstall_task()
{
    if (m_setup.scheduler.isEmpty())
        return;
    QString errors;
    // Deletion is tried first, and the query serves only to tell a missing task from a refused
    // deletion. The query passes no error string, so the message keeps the deletion's own output.
    if (run({QStringLiteral("/Delete"), QStringLiteral("/TN"), watch_task::TASK_NAME,
             QStringLiteral("/F")},
            &errors)
        == 0)
        return;
    // Nothing to stop when the task is not there.
    if (run({QStringLiteral("/Query"), QStringLiteral("/TN"), watch_task::TASK_NAME}) != 0)
        return;
    fail(QStringLiteral("La tâche planifiée n'a pas pu être supprimée : %1").arg(said(errors)));
}
#endif
