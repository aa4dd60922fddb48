#include "watch/watch_settings.h"

#include "location/private_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <stdexcept>

namespace {

const QString IDENTIFIERS = QStringLiteral("watch/identifiers");
const QString FREQUENCY = QStringLiteral("watch/frequency");
const QString ACTIVE = QStringLiteral("watch/active");
const QString ACTIVATED = QStringLiteral("watch/activated");
const QString LAST_WATCH = QStringLiteral("watch/last_watch");

// Kept in UTC, read back in local time.
QString stored(const QDateTime &when)
{
    return when.isValid() ? when.toUTC().toString(Qt::ISODate) : QString();
}

QDateTime read_back(const QString &text)
{
    const QDateTime when = QDateTime::fromString(text, Qt::ISODate);
    return when.isValid() ? when.toLocalTime() : QDateTime();
}

void write(QSettings &settings, const WatchSettings &values)
{
    settings.setValue(IDENTIFIERS, values.identifiers);
    settings.setValue(FREQUENCY, watch_frequency::key(values.frequency));
    settings.setValue(ACTIVE, values.active);
    settings.setValue(ACTIVATED, stored(values.activated));
    settings.setValue(LAST_WATCH, stored(values.last_watch));
}

} // namespace

QDateTime WatchSettings::next_watch() const
{
    if (!active)
        return {};
    const QDateTime from = last_watch.isValid() ? last_watch : activated;
    return from.isValid() ? watch_frequency::next_after(frequency, from) : QDateTime();
}

WatchSettings WatchSettings::load(const QString &path)
{
    const QSettings settings(path, QSettings::IniFormat);
    WatchSettings values;
    values.identifiers = settings.value(IDENTIFIERS).toStringList();
    values.frequency = watch_frequency::from_key(settings.value(FREQUENCY).toString())
                           .value_or(watch_frequency::DEFAULT);
    values.active = settings.value(ACTIVE, false).toBool();
    values.activated = read_back(settings.value(ACTIVATED).toString());
    values.last_watch = read_back(settings.value(LAST_WATCH).toString());
    return values;
}

void WatchSettings::save(const QString &path) const
{
    const QString native = QDir::toNativeSeparators(path);
    // The identifiers are the person's own: the file is created private and keeps its rights
    // through QSettings' rewrite.
    if (!private_files::make_folder(QFileInfo(path).absolutePath())
        || !private_files::make_file(path))
        throw std::runtime_error(QStringLiteral("Impossible de créer le fichier de surveillance %1")
                                     .arg(native)
                                     .toStdString());
    const WatchSettings previous = load(path);
    QSettings settings(path, QSettings::IniFormat);
    write(settings, *this);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return;
    // QSettings keeps unwritten values in a cache shared by every instance on the same file:
    // the stored ones go back so that later loads do not see the failed save.
    write(settings, previous);
    throw std::runtime_error(QStringLiteral("Impossible d'enregistrer la surveillance dans %1")
                                 .arg(native)
                                 .toStdString());
}
