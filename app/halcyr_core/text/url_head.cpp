#include "text/url_head.h"

#include <algorithm>

namespace {

bool is_ascii_letter(QChar c)
{
    return c.unicode() < 0x80 && c.isLetter();
}

bool is_scheme_character(QChar c)
{
    return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.');
}

} // namespace

UrlHead split_url_head(const QString &url)
{
    UrlHead head;
    qsizetype start = 0;
    const qsizetype colon = url.indexOf(u':');
    if (colon > 0 && is_ascii_letter(url[0])
        && std::all_of(url.begin(), url.begin() + colon, is_scheme_character)) {
        head.scheme = url.left(colon).toLower();
        start = colon + 1;
    }
    if (!QStringView(url).mid(start).startsWith(QLatin1String("//"))) {
        head.rest = url.mid(start);
        return head;
    }
    qsizetype end = url.size();
    for (const QChar delimiter : {u'/', u'?', u'#'}) {
        const qsizetype at = url.indexOf(delimiter, start + 2);
        if (at >= 0)
            end = std::min(end, at);
    }
    head.netloc = url.mid(start + 2, end - start - 2);
    head.rest = url.mid(end);
    return head;
}
