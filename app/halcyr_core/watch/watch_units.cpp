#include "watch/watch_units.h"

#include <QDir>

#include <stdexcept>

namespace watch_units {
namespace {

bool has_control_character(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

bool systemd_refuses(const QString &path)
{
    return path.contains(u'\\') || path.contains(u'"') || path.contains(u'\'')
        || has_control_character(path);
}

[[noreturn]] void refuse(const QString &path, const QString &where)
{
    throw std::runtime_error(QStringLiteral("Le chemin %1 contient un caractère qu'%2 "
                                            "n'accepte pas")
                                 .arg(QDir::toNativeSeparators(path), where)
                                 .toStdString());
}

} // namespace

QString service(const QString &executable, const QString &folder)
{
    // The folder is the setting's whole value, spaces included; "%" starts a specifier.
    if (systemd_refuses(folder))
        refuse(folder, QStringLiteral("un minuteur systemd"));
    QString working_folder = folder;
    working_folder.replace(u'%', QStringLiteral("%%"));
    return QStringLiteral("[Unit]\n"
                          "Description=Ombrelis Pro : surveillance de vos identifiants\n"
                          "\n"
                          "[Service]\n"
                          "Type=oneshot\n"
                          "WorkingDirectory=%1\n"
                          "ExecStart=%2 --watch\n")
        .arg(working_folder, systemd_command(executable));
}

QString timer(WatchFrequency frequency)
{
    return QStringLiteral("[Unit]\n"
                          "Description=Ombrelis Pro : surveillance %1\n"
                          "\n"
                          "[Timer]\n"
                          "OnCalendar=%2\n"
                          "Persistent=true\n"
                          "RandomizedDelaySec=3600\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=timers.target\n")
        .arg(watch_frequency::label(frequency), watch_frequency::on_calendar(frequency));
}

QString autostart_entry(const QString &executable, const QString &folder)
{
    if (has_control_character(folder))
        refuse(folder, QStringLiteral("une entrée de démarrage automatique"));
    QString working_folder = folder;
    working_folder.replace(u'\\', QStringLiteral("\\\\"));
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Ombrelis Pro : surveillance\n"
                          "Comment=Surveille vos identifiants quand la dernière surveillance "
                          "est plus ancienne que sa fréquence\n"
                          "Exec=%1 --watch --if-due\n"
                          "Path=%2\n"
                          "Icon=fr.halcyr_creations.OmbrelisPro\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(desktop_exec_argument(executable), working_folder);
}

QString systemd_command(const QString &path)
{
    // systemd refuses these in an executable's path however they are escaped; "$" is taken
    // literally there (variables are expanded in the arguments only) and "%" starts a
    // specifier.
    if (systemd_refuses(path))
        refuse(path, QStringLiteral("un minuteur systemd"));
    QString quoted = path;
    quoted.replace(u'%', QStringLiteral("%%"));
    return u'"' + quoted + u'"';
}

QString desktop_exec_argument(const QString &path)
{
    if (has_control_character(path))
        refuse(path, QStringLiteral("une entrée de démarrage automatique"));
    QString quoted;
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // The string value's own escaping comes over the quoting: each backslash is doubled.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'%', QStringLiteral("%%"));
    return u'"' + quoted + u'"';
}

} // namespace watch_units
