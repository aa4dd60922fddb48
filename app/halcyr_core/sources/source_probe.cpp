#include "sources/source_probe.h"

#include <QMetaObject>

SourceProbe::SourceProbe(Transport transport, QObject *parent)
    : QObject(parent), m_transport(std::move(transport))
{
    m_pool.setMaxThreadCount(ApiSource::COUNT);
}

SourceProbe::~SourceProbe()
{
    m_cancel = true;
    m_pool.waitForDone();
}

void SourceProbe::probe(std::shared_ptr<const ApiSource> source, Done done)
{
    m_pool.start([this, source = std::move(source), done = std::move(done)]() mutable {
        const ApiAnswer answer
            = source->ask(*m_transport.http, source->row_url(QUERY), m_transport.headers,
                          m_transport.timeout_seconds, m_cancel);
        if (m_cancel)
            return;
        QMetaObject::invokeMethod(
            this, [done = std::move(done), answer] { done(answer); }, Qt::QueuedConnection);
    });
}

QString SourceProbe::verdict(const QString &source, const ApiAnswer &answer)
{
    if (answer.kind != ApiAnswer::Kind::Results && answer.kind != ApiAnswer::Kind::Empty)
        return QStringLiteral("⛔ %1 : %2.").arg(source, answer.reason);
    QString text = QStringLiteral("✅ %1 : %2 résultat(s).").arg(source).arg(answer.results.size());
    if (answer.remaining)
        text += QStringLiteral(" %1 requête(s) restante(s).").arg(*answer.remaining);
    return text;
}
