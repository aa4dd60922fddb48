#pragma once

// What the search engines answer a program that is not a browser, played by a loopback
// fixture for a CurlHttpClient::loopback client: one engine per way of turning the crawl
// away, and result pages whose organic links use each engine's redirect form. (The sites'
// names hold no engine marker, which would make them result pages.)
//
//     HttpFixture server;
//     route_engine_answers(server);
//     for (const EngineAnswer &engine : engine_answers()) ...

#include "config.h"
#include "contacts/result_page_outcome.h"
#include "support/http_fixture.h"

#include <QList>
#include <QString>
#include <QStringList>

struct EngineAnswer
{
    QString name;
    QString url; // the result-page URL of the searches
    ResultPageOutcome::Kind kind; // what the page gives
    QString short_word;
    QStringList sites; // hosts of the organic links, each with one e-mail address
};

inline QList<EngineAnswer> engine_answers()
{
    using K = ResultPageOutcome::Kind;
    const QString q = QStringLiteral("camille+martin");
    return {
        {"Google",
         QStringLiteral("https://%1/search?q=%2").arg(GOOGLE_HOST, q),
         K::Captcha,
         "CAPTCHA",
         {}},
        {"Bing",
         QStringLiteral("https://%1/search?q=%2").arg(BING_HOST, q),
         K::RateLimited,
         "HTTP 429",
         {}},
        {"DuckDuckGo",
         QStringLiteral("https://%1/?q=%2").arg(DUCKDUCKGO_HOST, q),
         K::Results,
         "OK",
         {"site-uddg.fr"}},
        {"Qwant",
         QStringLiteral("https://%1/?q=%2").arg(QWANT_HOST, q),
         K::JavaScript,
         "JavaScript",
         {}},
        {"Yahoo",
         QStringLiteral("https://%1/search?p=%2").arg(YAHOO_HOST, q),
         K::Consent,
         "consentement",
         {}},
        {"Brave",
         QStringLiteral("https://%1/search?q=%2").arg(BRAVE_HOST, q),
         K::Refused,
         "HTTP 403",
         {}},
        {"Startpage",
         QStringLiteral("https://%1/sp/search?query=%2").arg(STARTPAGE_HOST, q),
         K::Empty,
         "aucun résultat",
         {}},
        {"Mojeek",
         QStringLiteral("https://%1/search?q=%2").arg(MOJEEK_HOST, q),
         K::Results,
         "OK",
         {"site-url.fr", "site-url-2.fr"}},
        {"Ecosia",
         QStringLiteral("https://%1/search?q=%2").arg(ECOSIA_HOST, q),
         K::Results,
         "OK",
         {"site-ck.fr"}},
        {"WebCrawler",
         QStringLiteral("https://%1/serp?q=%2").arg(WEBCRAWLER_HOST, q),
         K::Results,
         "OK",
         {"site-ru.fr"}},
    };
}

inline void route_engine_answers(HttpFixture &server)
{
    // Google sends the program to its anti-robot page, which answers 429 with a CAPTCHA form.
    server.route(GOOGLE_HOST, "/search",
                 CannedResponse::redirect("https://www.google.com/sorry/index?continue=x"));
    server.route(GOOGLE_HOST, "/sorry/index",
                 CannedResponse::html("<form id=\"captcha-form\" action=\"index\" method=\"post\">"
                                      "<div class=\"g-recaptcha\"></div></form>",
                                      429));
    CannedResponse too_many = CannedResponse::html("", 429);
    too_many.content_type.clear();
    server.route(BING_HOST, "/search", too_many);
    server.route(BRAVE_HOST, "/search", CannedResponse::html("<h1>Forbidden</h1>", 403));
    server.route(YAHOO_HOST, "/search",
                 CannedResponse::redirect("https://consent.yahoo.com/v2/collectConsent?s=1"));
    server.route("consent.yahoo.com", "/v2/collectConsent",
                 CannedResponse::html("<form method=\"post\" action=\"https://consent.yahoo.com/"
                                      "v2/collectConsent\"><button>Accepter</button></form>"));
    // Qwant's HTML-only form still needs scripts here.
    server.route("lite.qwant.com", "/",
                 CannedResponse::html("<html><head><script src=\"/app.js\"></script></head>"
                                      "<body><noscript>Activez JavaScript</noscript>"
                                      "<div id=\"root\"></div></body></html>"));
    server.route(STARTPAGE_HOST, "/sp/search",
                 CannedResponse::html("<h1>Aucun résultat</h1><a href=\"/\">Accueil</a>"
                                      "<a href=\"/prefs\">Préférences</a>"
                                      "<a href=\"/aide\">Aide</a>"));
    server.route("html.duckduckgo.com", "/html/",
                 CannedResponse::html("<a href=\"//duckduckgo.com/l/?uddg=https%3A%2F%2F"
                                      "site-uddg.fr%2F&amp;rut=1\">DDG</a>"
                                      "<a href=\"/html/?q=suite\">Suivant</a>"));
    server.route(MOJEEK_HOST, "/search",
                 CannedResponse::html(
                     "<a href=\"https://www.google.com/url?url=https://site-url.fr/&amp;sa=U\">"
                     "1</a><a href=\"/url?q=https%3A%2F%2Fsite-url-2.fr%2F&amp;sa=U\">2</a>"));
    server.route(ECOSIA_HOST, "/search",
                 CannedResponse::html("<a href=\"https://www.bing.com/ck/a?!&amp;&amp;p=9&amp;"
                                      "u=a1aHR0cHM6Ly9zaXRlLWNrLmZyLw&amp;ntb=1\">Bing</a>"));
    server.route(WEBCRAWLER_HOST, "/serp",
                 CannedResponse::html("<a href=\"https://r.search.yahoo.com/_ylt=A;_ylu=B/RV=2/"
                                      "RE=1/RO=10/RU=https%3a%2f%2fsite-ru.fr%2f/RK=2/RS=x-\">"
                                      "Yahoo</a>"));
    for (const EngineAnswer &engine : engine_answers()) {
        for (const QString &site : engine.sites)
            server.route(
                site, "/",
                CannedResponse::html(QStringLiteral("<p>contact@%1</p>").arg(site).toUtf8()));
    }
}
