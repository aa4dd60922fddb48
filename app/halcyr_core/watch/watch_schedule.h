#pragma once

#include "watch/watch_frequency.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Installs and removes what starts the watch while the window is closed. On Linux: a systemd
// user service and timer in the user's configuration folder, enabled through systemctl; where
// no user systemd answers, an autostart entry that runs the watch at login when it is due. On
// Windows: a Task Scheduler task. The scheduler's program is the one the setup names, run with
// fixed arguments.
class WatchSchedule
{
public:
    enum class Method { SystemdTimer, Autostart, TaskScheduler };

    struct Setup
    {
        // Absolute path of the program the schedule runs, and the folder it runs in.
        QString executable;
        QString working_folder;
        // Linux: $XDG_CONFIG_HOME, or ~/.config.
        QString config_home;
        // The program that enables the schedule: systemctl (Linux) or schtasks (Windows);
        // empty when the system has none.
        QString scheduler;
        // Windows: where the task's XML is written for schtasks to read.
        QString task_folder;

        // This executable, the working folder and this user's folders; needs the Qt
        // application object.
        static Setup from_process();
    };

    explicit WatchSchedule(Setup setup);

    // Puts the schedule in place by `frequency` (replacing one installed before) and says how.
    // Throws std::runtime_error, in French, on failure, leaving nothing installed.
    Method install(WatchFrequency frequency, const QDateTime &now = QDateTime::currentDateTime());
    // Stops the schedule and removes every file install() writes. Throws std::runtime_error,
    // in French, on failure.
    void uninstall();

    // Linux: the files install() may write.
    QString service_path() const;
    QString timer_path() const;
    QString autostart_path() const;

    // "minuteur systemd", "lancement à l'ouverture de session", "tâche planifiée Windows".
    static QString describe(Method method);

private:
    Setup m_setup;

    // The scheduler's exit status, or -1 when it could not run or did not end in time; its
    // error output goes to `errors`.
    int run(const QStringList &arguments, QString *errors = nullptr) const;
    bool systemctl(const QStringList &arguments, QString *errors = nullptr) const;
#ifdef Q_OS_WIN
    Method install_task(WatchFrequency frequency, const QDateTime &now);
    void uninstall_task();
#endif
};
