#pragma once

#include "sources/api_source.h"
#include "sources/source_choices.h"

#include <QMap>
#include <QString>

#include <memory>
#include <vector>

// The API sources one search and its scan use, each with its key (or, for SearXNG, its
// instance), in ApiSource::ids() order.
class ApiSources
{
public:
    // Where each keyed API answers; tests point them at a loopback server.
    struct Bases
    {
        QString brave;
        QString mojeek;
        QString kagi;
        Bases();
    };

    ApiSources() = default;

    // The sources switched on that have what they need: a non-empty key, or the SearXNG
    // address. A SearXNG address that is refused (neither https nor http on loopback) is
    // left out.
    static ApiSources from(const SourceChoices &choices, const QMap<ApiSource::Id, QString> &keys,
                           const Bases &bases = Bases());
    // One source built from its key (or instance): for the dialog's test. Throws
    // std::invalid_argument for a refused address.
    static std::unique_ptr<ApiSource> make(ApiSource::Id id, const QString &key_or_instance,
                                           const Bases &bases = Bases());

    const std::vector<std::shared_ptr<const ApiSource>> &all() const { return m_sources; }
    // The source whose row the URL is; null for any other URL.
    const ApiSource *serving(const QString &url) const;

private:
    std::vector<std::shared_ptr<const ApiSource>> m_sources;
};
