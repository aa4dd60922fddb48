/*
 * Matches domains against the markers of known search engines and turns some result-page URLs into
 * the address of a plain HTML form. The domain tests all end in marks_host, run over all() when
 * the engine's index is wanted and over SEARCH_ENGINE_DOMAINS when yes or no is enough. A URL is
 * first reduced to its domain by contact_domain_from_url, while fetched_form works on the URL text
 * alone.
 */
#include "contacts/search_engines.h"

#include "config.h"
#include "text/url_domain.h"

#include <QUrl>

#include <algorithm>

const QList<SearchEngines::Engine> &SearchEngines::all()
{
    static const QList<Engine> engines = {
        {QStringLiteral("Google"), QStringLiteral("google.")},
        {QStringLiteral("Bing"), QStringLiteral("bing.")},
        {QStringLiteral("DuckDuckGo"), QStringLiteral("duckduckgo.")},
        {QStringLiteral("Qwant"), QStringLiteral("qwant.")},
        {QStringLiteral("Yahoo"), QStringLiteral("yahoo.")},
        {QStringLiteral("Brave"), QStringLiteral("brave.")},
        {QStringLiteral("Startpage"), QStringLiteral("startpage.")},
        {QStringLiteral("Mojeek"), QStringLiteral("mojeek.")},
        {QStringLiteral("Ecosia"), QStringLiteral("ecosia.")},
        {QStringLiteral("WebCrawler"), QStringLiteral("webcrawler.")},
        {QStringLiteral("Yandex"), QStringLiteral("yandex.")},
    };
    return engines;
}

// Holds the same eleven markers as all(), in an order that does not matter to any_of. An engine
// added to one list alone would make is_search_engine_domain and index_of_domain disagree.
const QStringList SearchEngines::SEARCH_ENGINE_DOMAINS = {
    QStringLiteral("google."),    QStringLiteral("bing."),       QStringLiteral("duckduckgo."),
    QStringLiteral("qwant."),     QStringLiteral("yahoo."),      QStringLiteral("brave."),
    QStringLiteral("startpage."), QStringLiteral("mojeek."),     QStringLiteral("yandex."),
    QStringLiteral("ecosia."),    QStringLiteral("webcrawler."),
};

bool SearchEngines::marks_host(const QString &host, const QString &marker)
{
    // A rejected hit does not end the search: in "clubbing.bing.com" the marker "bing." is found
    // at 4, after a "b", then at 9, after a dot, which counts.
    for (qsizetype at = host.indexOf(marker); at >= 0; at = host.indexOf(marker, at + 1)) {
        if (at == 0 || host[at - 1] == QLatin1Char('.'))
            return true;
    }
    return false;
}

std::optional<int> SearchEngines::index_of_domain(const QString &domain)
{
    const QList<Engine> &engines = all();
    for (int i = 0; i < engines.size(); ++i) {
        if (marks_host(domain, engines[i].marker))
            return i;
    }
    return std::nullopt;
}

bool SearchEngines::is_search_engine_domain(const QString &domain)
{
    return std::any_of(SEARCH_ENGINE_DOMAINS.begin(), SEARCH_ENGINE_DOMAINS.end(),
                       [&](const QString &marker) { return marks_host(domain, marker); });
}

bool SearchEngines::is_search_engine_url(const QString &url)
{
    return is_search_engine_domain(contact_domain_from_url(url));
}

QString SearchEngines::fetched_form(const QString &url)
{
    const QUrl parsed(url);
    const QString host = parsed.host().toLower();
    const auto on = [&host](const QString &engine_host) {
        return host == engine_host || QStringLiteral("www.") + host == engine_host
            || host == QStringLiteral("www.") + engine_host;
    };
    QString html_form;
    if (on(DUCKDUCKGO_HOST))
        html_form = QStringLiteral("https://html.duckduckgo.com/html/?q=");
    else if (on(QWANT_HOST))
        html_form = QStringLiteral("https://lite.qwant.com/?q=");
    else
        return url;
    // The "q" value exactly as written in the URL.
    const qsizetype mark = url.indexOf(QLatin1Char('?'));
    if (mark < 0)
        return url;
    // The value is copied without decoding, so its escapes survive: "?ia=web&q=a%20b#top" loses
    // "#top", splits into "ia=web" and "q=a%20b", and "a%20b" is put after the form's address.
    const QString query = url.mid(mark + 1).section(QLatin1Char('#'), 0, 0);
    for (const QString &pair : query.split(QLatin1Char('&'))) {
        if (pair.startsWith(QLatin1String("q=")))
            return html_form + pair.mid(2);
    }
    return url;
}
