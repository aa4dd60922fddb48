#pragma once

#include "sources/api_source.h"

#include <QList>
#include <QString>
#include <QStringList>

// Which search sources a search uses: the engines switched off (by their row names,
// "Google"…), the engines read in the built-in browser rather than by the scan's client, the
// API sources switched on, and the SearXNG instance's address; and the timestamping service
// (RFC 3161) the user names, empty for none. Never a key.
struct SourceChoices
{
    QStringList engines_off;
    QStringList engines_in_browser;
    QList<ApiSource::Id> sources_on;
    QString searxng_instance;
    QString timestamp_service; // an https:// address, or empty

    bool engine_on(const QString &engine) const { return !engines_off.contains(engine); }
    bool engine_in_browser(const QString &engine) const
    {
        return engines_in_browser.contains(engine);
    }
    bool source_on(ApiSource::Id id) const { return sources_on.contains(id); }
    bool operator==(const SourceChoices &other) const = default;
};
