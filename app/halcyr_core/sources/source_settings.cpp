#include "sources/source_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <stdexcept>

namespace {

const QString ENGINES_OFF = QStringLiteral("engines/off");
const QString ENGINES_IN_BROWSER = QStringLiteral("engines/browser");
const QString SOURCES_ON = QStringLiteral("sources/on");
const QString SEARXNG = QStringLiteral("sources/searxng_instance");
const QString TIMESTAMP = QStringLiteral("timestamp/service");

} // namespace

SourceSettings::SourceSettings(QString path) : m_path(std::move(path)) { }

SourceChoices SourceSettings::load() const
{
    const QSettings settings(m_path, QSettings::IniFormat);
    SourceChoices choices;
    choices.engines_off = settings.value(ENGINES_OFF).toStringList();
    choices.engines_in_browser = settings.value(ENGINES_IN_BROWSER).toStringList();
    const QStringList on = settings.value(SOURCES_ON).toStringList();
    for (const ApiSource::Id id : ApiSource::ids()) {
        if (on.contains(ApiSource::name_of(id)))
            choices.sources_on.append(id);
    }
    choices.searxng_instance = settings.value(SEARXNG).toString();
    choices.timestamp_service = settings.value(TIMESTAMP).toString();
    return choices;
}

void SourceSettings::save(const SourceChoices &choices) const
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder))
        throw std::runtime_error(
            QStringLiteral("dossier %1 impossible à créer").arg(folder).toStdString());
    QSettings settings(m_path, QSettings::IniFormat);
    settings.setValue(ENGINES_OFF, choices.engines_off);
    settings.setValue(ENGINES_IN_BROWSER, choices.engines_in_browser);
    QStringList on;
    for (const ApiSource::Id id : choices.sources_on)
        on.append(ApiSource::name_of(id));
    settings.setValue(SOURCES_ON, on);
    settings.setValue(SEARXNG, choices.searxng_instance);
    settings.setValue(TIMESTAMP, choices.timestamp_service);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw std::runtime_error(
            QStringLiteral("%1 impossible à écrire").arg(m_path).toStdString());
}
