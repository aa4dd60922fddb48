#include "intelligence/url_domain.h"

namespace {

bool is_ascii_letter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool is_scheme_char(QChar c)
{
    return is_ascii_letter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

// Position just after "scheme:", or 0 when the URL does not start with a scheme.
qsizetype after_scheme(const QString &url)
{
    const qsizetype colon = url.indexOf(u':');
    if (colon <= 0 || !is_ascii_letter(url.front()))
        return 0;
    for (qsizetype i = 1; i < colon; ++i) {
        if (!is_scheme_char(url[i]))
            return 0;
    }
    return colon + 1;
}

} // namespace

QString memory_domain_from_url(const QString &url)
{
    const qsizetype start = after_scheme(url);
    if (!QStringView(url).mid(start).startsWith(u"//"))
        return QString();

    const qsizetype host_start = start + 2;
    qsizetype end = host_start;
    while (end < url.size() && url[end] != u'/' && url[end] != u'?' && url[end] != u'#')
        ++end;
    QString authority = url.mid(host_start, end - host_start);

    if (authority.contains(u'[') != authority.contains(u']'))
        return QString();
    return authority.replace(QStringLiteral("www."), QString()).toLower();
}
