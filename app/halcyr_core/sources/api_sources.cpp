#include "sources/api_sources.h"

#include "sources/brave_search_api.h"
#include "sources/kagi_search_api.h"
#include "sources/mojeek_api.h"
#include "sources/searxng_instance.h"

#include <stdexcept>

ApiSources::Bases::Bases()
    : brave(QString::fromLatin1(BraveSearchApi::BASE)),
      mojeek(QString::fromLatin1(MojeekApi::BASE)),
      kagi(QString::fromLatin1(KagiSearchApi::BASE))
{
}

std::unique_ptr<ApiSource> ApiSources::make(ApiSource::Id id, const QString &key_or_instance,
                                            const Bases &bases)
{
    switch (id) {
    case ApiSource::Id::Brave:
        return std::make_unique<BraveSearchApi>(key_or_instance, bases.brave);
    case ApiSource::Id::Mojeek:
        return std::make_unique<MojeekApi>(key_or_instance, bases.mojeek);
    case ApiSource::Id::Kagi:
        return std::make_unique<KagiSearchApi>(key_or_instance, bases.kagi);
    case ApiSource::Id::Searxng:
        break;
    }
    return std::make_unique<SearxngInstance>(key_or_instance);
}

ApiSources ApiSources::from(const SourceChoices &choices, const QMap<ApiSource::Id, QString> &keys,
                            const Bases &bases)
{
    ApiSources sources;
    for (const ApiSource::Id id : ApiSource::ids()) {
        if (!choices.source_on(id))
            continue;
        const QString needed
            = id == ApiSource::Id::Searxng ? choices.searxng_instance : keys.value(id);
        if (needed.trimmed().isEmpty())
            continue;
        try {
            sources.m_sources.push_back(make(id, needed, bases));
        } catch (const std::invalid_argument &) {
            // The dialog refuses such an address; a settings file edited by hand may not.
        }
    }
    return sources;
}

const ApiSource *ApiSources::serving(const QString &url) const
{
    for (const auto &source : m_sources) {
        if (source->serves(url))
            return source.get();
    }
    return nullptr;
}
