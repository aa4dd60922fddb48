#include "contacts/engine_browser_hosts.h"

#include "config.h"

#include <QList>

namespace {

const QList<QStringList> &engine_hosts()
{
    static const QList<QStringList> hosts = {
        // Google: the consent page of the European visitors is on consent.google.com; the
        // "/sorry" page's reCAPTCHA loads from www.google.com/recaptcha and
        // www.gstatic.com/recaptcha and frames recaptcha.google.com; www.gstatic.com also
        // serves the result page's scripts and images.
        {GOOGLE_HOST, QStringLiteral("consent.google.com"), QStringLiteral("www.gstatic.com"),
         QStringLiteral("recaptcha.google.com")},
        // Bing: r.bing.com serves the result page's scripts and styles; its challenge is
        // Cloudflare Turnstile (challenges.cloudflare.com). Thumbnails stay out.
        {BING_HOST, QStringLiteral("r.bing.com"), QStringLiteral("challenges.cloudflare.com")},
        // DuckDuckGo: links.duckduckgo.com gives the script-built result list (d.js),
        // html.duckduckgo.com is its HTML form. Icons stay out.
        {DUCKDUCKGO_HOST, QStringLiteral("links.duckduckgo.com"),
         QStringLiteral("html.duckduckgo.com")},
        // Qwant: the page is built from api.qwant.com's answers; lite.qwant.com is its HTML
        // form.
        {QWANT_HOST, QStringLiteral("api.qwant.com"), QStringLiteral("lite.qwant.com")},
        // Yahoo: the European consent goes through guce.yahoo.com to consent.yahoo.com;
        // s.yimg.com serves the pages' scripts, styles and images.
        {YAHOO_HOST, QStringLiteral("consent.yahoo.com"), QStringLiteral("guce.yahoo.com"),
         QStringLiteral("s.yimg.com")},
        // Brave: cdn.search.brave.com serves the page's scripts and styles; its challenge
        // is on search.brave.com itself. Icons stay out.
        {BRAVE_HOST, QStringLiteral("cdn.search.brave.com")},
        // Startpage and Mojeek serve their pages and their challenges from their own host.
        {STARTPAGE_HOST},
        {MOJEEK_HOST},
        // Ecosia: its challenge is Cloudflare's (challenges.cloudflare.com).
        {ECOSIA_HOST, QStringLiteral("challenges.cloudflare.com")},
        {WEBCRAWLER_HOST},
    };
    return hosts;
}

} // namespace

QStringList EngineBrowserHosts::of(int index)
{
    const QList<QStringList> &hosts = engine_hosts();
    return index >= 0 && index < hosts.size() ? hosts[index] : QStringList();
}

QStringList EngineBrowserHosts::all()
{
    QStringList every;
    for (const QStringList &hosts : engine_hosts()) {
        for (const QString &host : hosts) {
            if (!every.contains(host))
                every.append(host);
        }
    }
    return every;
}
