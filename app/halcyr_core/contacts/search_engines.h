#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The search engines whose result pages the crawl recognises, in the engine order of the
// searches (Google, Bing, DuckDuckGo, Qwant, Yahoo, Brave, Startpage, Mojeek, Ecosia,
// WebCrawler), then Yandex, which only ever appears as a link found on a page.
class SearchEngines
{
public:
    struct Engine
    {
        QString name; // as in the result titles
        QString marker; // lower-case name and a dot, found in the engine's hosts
    };

    static const QList<Engine> &all();

    // The markers of the search engines' domains: google, bing, duckduckgo, qwant, yahoo,
    // brave, startpage, mojeek, yandex, ecosia and webcrawler, each followed by a dot.
    static const QStringList SEARCH_ENGINE_DOMAINS;

    // Whether the lower-case host has the marker at the start of one of its labels:
    // "www.bing.com" and "bing.fr" have "bing.", "clubbing.fr" has not.
    static bool marks_host(const QString &host, const QString &marker);

    // The index of the first engine whose marker the lower-case domain has (marks_host).
    static std::optional<int> index_of_domain(const QString &domain);
    // Whether the lower-case domain has one of the SEARCH_ENGINE_DOMAINS markers (marks_host).
    static bool is_search_engine_domain(const QString &domain);
    // Whether the domain of the URL, read by the contact finder's rule
    // (contact_domain_from_url), is a search engine's. Throws UnsplittableUrlError.
    static bool is_search_engine_url(const QString &url);

    // Where a result page's HTML-only form is fetched: DuckDuckGo's and Qwant's result
    // pages are built by JavaScript, their HTML forms carry the same "q" value. Any other
    // URL is fetched as it is.
    static QString fetched_form(const QString &url);
};
