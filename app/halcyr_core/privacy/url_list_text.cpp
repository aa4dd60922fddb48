/*
 * Joins the URLs into one dash-prefixed block with no trailing line break, silently dropping those
 * past the limit.
 */
#include "privacy/url_list_text.h"

QString UrlListText::text(const QStringList &urls)
{
    if (urls.isEmpty())
        return QStringLiteral("[URLs listées dans Ombrelis Pro]");
    QStringList lines;
    for (const QString &url : urls.mid(0, URL_LIMIT))
        lines.append(QStringLiteral("- ") + url);
    return lines.join(QLatin1Char('\n'));
}
