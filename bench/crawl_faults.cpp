// Crawl faults: what a dead site and a blocked engine cost.
//
// - dead_site_s: one ContactFinder::find of a site whose port accepts connections into its
//   backlog and never answers, with the finder's default page time-out (5 s);
// - blocked_engine_gets: the GETs that reach an engine host answering every request with a
//   CAPTCHA page, over a scan by the real EmailScanWorker (3 workers, the real engine
//   interval) holding 8 URLs of that engine.
// Loopback only. The run fails (exit 1) when a crawl does not end as expected.
#include "contacts/contact_finder.h"
#include "contacts/html_document.h"
#include "scan/email_scan_worker.h"
#include "support/silent_listener.h"
#include "web/curl_http_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <httplib.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

constexpr int ENGINE_URLS = 8;

double dead_site_seconds(const ContactFinder &finder, bool &sound)
{
    QElapsedTimer clock;
    clock.start();
    const ContactScanResult result = finder.find(QStringLiteral("https://site-muet.fr/"));
    const double seconds = clock.nsecsElapsed() / 1e9;
    std::printf("dead site: %.2f s, %lld error lines, %lld page lines\n", seconds,
                static_cast<long long>(result.errors.size()),
                static_cast<long long>(result.pages_checked.size()));
    if (result.errors.size() != ContactFinder::CANDIDATE_PATHS.size()
        || !result.pages_checked.isEmpty())
        sound = false;
    return seconds;
}

int blocked_engine_gets(bool &sound)
{
    httplib::Server server;
    std::atomic<int> gets {0};
    server.set_tcp_nodelay(true);
    server.Get(".*", [&gets](const httplib::Request &, httplib::Response &response) {
        ++gets;
        response.set_content("<html><body><form id=\"captcha-form\" action=\"/sorry/index\">"
                             "<div class=\"g-recaptcha\"></div></form></body></html>",
                             "text/html; charset=utf-8");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "bench_crawl_faults: cannot bind a loopback port\n");
        std::exit(1);
    }
    std::thread thread([&server] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    QStringList urls;
    for (int i = 0; i < ENGINE_URLS; ++i)
        urls.append(QStringLiteral("https://www.google.com/search?q=requete+%1").arg(i));
    const auto finder = std::make_shared<const ContactFinder>(
        5, CurlHttpClient::loopback(static_cast<quint16>(port)));
    EmailScanWorker worker(urls, finder, 80, 3);
    int suspended_lines = 0;
    QObject::connect(&worker.events(), &ScanEvents::progress, [&](const QString &line) {
        suspended_lines += line.contains(QStringLiteral("⏸ Moteur Google")) ? 1 : 0;
    });
    QElapsedTimer clock;
    clock.start();
    worker.run();
    server.stop();
    thread.join();
    std::printf("blocked engine: %d GETs for %d URLs, %d suspended lines, %.2f s\n", gets.load(),
                ENGINE_URLS, suspended_lines, clock.nsecsElapsed() / 1e9);
    if (suspended_lines + gets.load() != ENGINE_URLS)
        sound = false;
    return gets.load();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    HtmlDocument::init_parser();
    bool sound = true;

    double dead = 0;
    {
        const SilentListener silent(64);
        const ContactFinder finder(5, CurlHttpClient::loopback(silent.port()));
        dead = dead_site_seconds(finder, sound);
    }

    const int gets = blocked_engine_gets(sound);

    std::printf("crawl_faults: dead_site_s=%.2f blocked_engine_gets=%d\n", dead, gets);
    return sound ? 0 : 1;
}
