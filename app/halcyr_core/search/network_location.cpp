#include "search/network_location.h"

#include "text/url_head.h"

#include <QUrl>

std::optional<QString> halcyr_search::network_location(const QString &url)
{
    if (url.isEmpty())
        return QString();
    if (!QUrl(url).isValid())
        return std::nullopt;
    // QUrl lower-cases the host it gives back, so the network location is read from the text.
    return split_url_head(url).netloc;
}

QString halcyr_search::domain_from_url(const QString &url)
{
    QString domain = network_location(url).value_or(QString());
    return domain.remove(QStringLiteral("www.")).toLower();
}
