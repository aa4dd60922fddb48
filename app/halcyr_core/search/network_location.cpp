#include "search/network_location.h"

#include <QRegularExpression>
#include <QUrl>

std::optional<QString> halcyr_search::network_location(const QString &url)
{
    if (url.isEmpty())
        return QString();
    if (!QUrl(url).isValid())
        return std::nullopt;

    // QUrl lower-cases the host it gives back, so the authority is read from the text.
    static const QRegularExpression authority_re(
        QStringLiteral("^(?:[A-Za-z][A-Za-z0-9+.\\-]*:)?//([^/?#]*)"));
    const QRegularExpressionMatch match = authority_re.match(url);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString halcyr_search::domain_from_url(const QString &url)
{
    QString domain = network_location(url).value_or(QString());
    return domain.remove(QStringLiteral("www.")).toLower();
}
