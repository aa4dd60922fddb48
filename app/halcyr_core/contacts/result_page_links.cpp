#include "contacts/result_page_links.h"

#include "contacts/search_engines.h"
#include "text/url_domain.h"

#include <QSet>

#include <optional>

namespace {

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// %XX escapes decoded as UTF-8 bytes (invalid sequences become U+FFFD); a '%' that starts no
// valid escape stays as it is.
QString percent_decoded(const QString &text)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    const QByteArray utf8 = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '%' && i + 2 < utf8.size()) {
            const int high = hex_value(utf8[i + 1]);
            const int low = hex_value(utf8[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes.append(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        bytes.append(utf8[i]);
    }
    return QString::fromUtf8(bytes);
}

// First non-empty value of `key` in a form-encoded query ('&' between pairs, '+' for space).
QString first_query_value(const QString &query, const QString &key)
{
    for (const QString &pair : query.split(QLatin1Char('&'))) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals < 0 || equals == pair.size() - 1)
            continue;
        const auto decode = [](QString part) {
            return percent_decoded(part.replace(QLatin1Char('+'), QLatin1Char(' ')));
        };
        if (decode(pair.left(equals)) == key)
            return decode(pair.mid(equals + 1));
    }
    return {};
}

// An href split as the redirect forms need it; the host is empty for a relative link.
struct Href
{
    QString host; // lower-case, without user part and port
    QString path; // as written
    QString query; // as written, without '?' and fragment
};

std::optional<Href> split_href(const QString &href)
{
    QString rest = href;
    const qsizetype fragment = rest.indexOf(QLatin1Char('#'));
    if (fragment >= 0)
        rest.truncate(fragment);
    const QString lowered = rest.left(8).toLower();
    if (lowered.startsWith(QLatin1String("https://")))
        rest = rest.mid(6);
    else if (lowered.startsWith(QLatin1String("http://")))
        rest = rest.mid(5);
    else if (!rest.startsWith(QLatin1Char('/')))
        return std::nullopt;

    Href parts;
    if (rest.startsWith(QLatin1String("//"))) {
        qsizetype end = 2;
        while (end < rest.size() && rest[end] != QLatin1Char('/') && rest[end] != QLatin1Char('?'))
            ++end;
        QString authority = rest.mid(2, end - 2);
        authority = authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1);
        if (!authority.startsWith(QLatin1Char('['))) {
            const qsizetype colon = authority.indexOf(QLatin1Char(':'));
            if (colon >= 0)
                authority.truncate(colon);
        }
        parts.host = authority.toLower();
        rest = rest.mid(end);
    }
    const qsizetype mark = rest.indexOf(QLatin1Char('?'));
    parts.path = mark < 0 ? rest : rest.left(mark);
    parts.query = mark < 0 ? QString() : rest.mid(mark + 1);
    return parts;
}

bool on_engine(const Href &href, const char *marker)
{
    return href.host.isEmpty() || SearchEngines::marks_host(href.host, QLatin1String(marker));
}

QString bing_target(const QString &query)
{
    const QString value = first_query_value(query, QStringLiteral("u"));
    if (!value.startsWith(QLatin1String("a1")))
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(
        value.mid(2).toLatin1(),
        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? QString::fromUtf8(*decoded) : QString();
}

QString yahoo_target(const QString &path)
{
    static const QLatin1String marker("/RU=");
    const qsizetype start = path.indexOf(marker);
    if (start < 0)
        return {};
    const qsizetype from = start + marker.size();
    const qsizetype end = path.indexOf(QLatin1Char('/'), from);
    return percent_decoded(path.mid(from, end < 0 ? -1 : end - from));
}

// The target of an engine redirect link (possibly empty or not a web URL), or nothing when
// the href is no redirect link.
std::optional<QString> redirect_target(const QString &href)
{
    const std::optional<Href> parts = split_href(href);
    if (!parts)
        return std::nullopt;
    if (parts->path == QLatin1String("/url") && on_engine(*parts, "google.")) {
        QString target = first_query_value(parts->query, QStringLiteral("q"));
        if (target.isEmpty())
            target = first_query_value(parts->query, QStringLiteral("url"));
        // Google's targets come percent-encoded once more.
        return percent_decoded(target);
    }
    if (parts->path == QLatin1String("/ck/a") && on_engine(*parts, "bing."))
        return bing_target(parts->query);
    if (parts->host == QLatin1String("r.search.yahoo.com"))
        return yahoo_target(parts->path);
    if (parts->path == QLatin1String("/l/") && on_engine(*parts, "duckduckgo."))
        return first_query_value(parts->query, QStringLiteral("uddg"));
    return std::nullopt;
}

// Written in lower case, as direct links must be.
bool is_web_url(const QString &url)
{
    return url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://"));
}
} // namespace

QString ResultPageLinks::organic_target(const QString &href)
{
    if (const std::optional<QString> target = redirect_target(href))
        return is_web_url(*target) ? *target : QString();
    if (href.startsWith(QLatin1String("http")) && !SearchEngines::is_search_engine_url(href))
        return href;
    return {};
}

QList<OrganicResult> ResultPageLinks::organic_results(const QList<PageAnchor> &anchors)
{
    QList<OrganicResult> selected;
    QSet<QString> domains;
    for (const PageAnchor &anchor : anchors) {
        QString link;
        QString domain;
        try {
            link = organic_target(anchor.href);
            if (link.isEmpty())
                continue;
            domain = contact_domain_from_url(link);
        } catch (const UnsplittableUrlError &) {
            continue;
        }
        if (domain.isEmpty() || domains.contains(domain))
            continue;
        selected.append({link, anchor.text, anchor.text_after.left(MAX_SNIPPET)});
        domains.insert(domain);
        if (selected.size() == MAX_LINKS)
            break;
    }
    return selected;
}

QStringList ResultPageLinks::organic_links(const QStringList &hrefs)
{
    QList<PageAnchor> anchors;
    for (const QString &href : hrefs)
        anchors.append({href, {}, {}});
    QStringList links;
    for (const OrganicResult &result : organic_results(anchors))
        links.append(result.url);
    return links;
}
