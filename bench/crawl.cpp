// Crawl efficiency: the real EmailScanWorker and ContactFinder (CurlHttpClient) scan 80 URLs,
// result pages and sites, with 3 workers, against a loopback HTTP server that delays every
// response by RESPONSE_MS and every new connection by CONNECT_MS more.
//
//     bench_crawl [--response-ms N] [--connect-ms M]     (defaults 8 and 25, N < M)
//
// The scan runs twice: once against a server that keeps connections alive, once against
// one that closes every connection after its response, so that every GET pays for a new
// connection as it would from a client without connection reuse. (Turning reuse off on the
// client side would not do: CurlHttpClient keeps its connections per thread, so even a fresh
// client per GET reuses them.) The server runs in a child process, so that the peak RSS is
// the scanning process's own; it gzips pages for clients that accept it, and builds and
// compresses each page within the response delay.
//
// ideal = (GETs x RESPONSE_MS + distinct hosts x CONNECT_MS) / 3, the waits that even a
// perfect client must sit through, spread over the three workers. The run fails (exit 1)
// when a scan does not fetch and find exactly what the server holds.
#include "contacts/contact_finder.h"
#include "contacts/html_document.h"
#include "scan/email_scan_worker.h"
#include "web/curl_http_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <httplib.h>
#include <zlib.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <thread>

namespace {

constexpr int RESULT_PAGES = 20;
constexpr int URLS = 80;
constexpr int LINKS_PER_RESULT_PAGE = 5; // what the finder takes from a result page
constexpr int WORKERS = 3;
const char *const ENGINES[]
    = {"google", "bing", "duckduckgo", "qwant", "yahoo", "brave", "startpage", "mojeek"};

// Pages a site answers with 200; its other candidate pages answer 404.
const char *const SITE_PAGES[] = {"/",        "/contact", "/mentions-legales", "/legal",
                                  "/privacy", "/about",   "/equipe",           "/sitemap.xml"};

struct Options
{
    int response_ms = 8;
    int connect_ms = 25;
};

// ---------------------------------------------------------------------------------------
// Server side (child process)

std::string site_page(const std::string &host, const std::string &path)
{
    std::string page = "<!DOCTYPE html><html lang=\"fr\"><head><meta charset=\"utf-8\"><title>"
        + host + path
        + "</title><style>body{margin:0}.c{padding:1em}</style>"
          "</head><body><nav><ul>";
    for (const char *link : SITE_PAGES)
        page += std::string("<li><a href=\"") + link + "\">Rubrique " + link + "</a></li>";
    page += "</ul></nav><main>";
    for (int i = 0; i < 12; ++i)
        page += "<p>Notre équipe répond à vos demandes du lundi au vendredi. Les données "
                "personnelles sont traitées conformément au règlement général sur la "
                "protection des données, avec un droit d'accès et de rectification.</p>";
    page += "<div class=\"c\"><p>Écrivez à contact@" + host
        + " ou appelez le 01 42 68 53 00.</p>"
          "<p>12 rue des Lilas</p><p>75011 Paris</p>"
          "<a href=\"mailto:direction@"
        + host
        + "\">Direction</a> "
          "<a href=\"tel:+33612345678\">Mobile</a></div>";
    if (path == "/mentions-legales")
        page += "<p>Délégué à la protection des données : dpo@" + host + "</p>";
    page += "</main></body></html>";
    return page;
}

std::string result_page(const std::string &engine_host, const std::string &port, int page)
{
    const auto site = [&](int k) {
        return "site-r" + std::to_string(page) + "-" + std::to_string(k) + ".localhost";
    };
    std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Résultats"
                       "</title></head><body><form action=\"/search\"><input name=\"q\"></form>"
                       "<a href=\"http://"
        + engine_host + ":" + port
        + "/preferences\">Préférences</a>"
          "<a href=\"/search?q=suite&start=10\">Suivant</a><ol>";
    for (int k = 0; k < 3; ++k)
        html += "<li><a href=\"/url?q=http%3A%2F%2F" + site(k) + "%3A" + port
            + "%2F&sa=U&ved=2ahUKE\">Résultat " + std::to_string(k) + "</a><p>Extrait</p></li>";
    for (int k = 3; k < LINKS_PER_RESULT_PAGE + 1; ++k)
        html += "<li><a href=\"http://" + site(k) + ":" + port + "/accueil\">Résultat "
            + std::to_string(k) + "</a><a href=\"http://" + site(k) + ":" + port
            + "/autre\">même domaine</a></li>";
    html += "</ol><a href=\"http://www." + engine_host + ":" + port
        + "/aide\">Aide</a></body></html>";
    return html;
}

// gzip at the usual dynamic-content level, as a web server sends a page to a client that
// accepts it.
std::string gzipped(const std::string &data)
{
    z_stream stream {};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY)
        != Z_OK)
        std::_Exit(1);
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        std::_Exit(1);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Accepted connections wait until CONNECT_MS after their acceptance before their first
// request is read.
class DelayedConnections : public httplib::TaskQueue
{
public:
    DelayedConnections(std::chrono::milliseconds delay, std::atomic<long> &count)
        : m_delay(delay), m_count(count), m_pool(128)
    {
    }

    void enqueue(std::function<void()> fn) override
    {
        ++m_count;
        const auto due = std::chrono::steady_clock::now() + m_delay;
        m_pool.enqueue([due, fn = std::move(fn)] {
            std::this_thread::sleep_until(due);
            fn();
        });
    }
    void shutdown() override { m_pool.shutdown(); }

private:
    std::chrono::milliseconds m_delay;
    std::atomic<long> &m_count;
    httplib::ThreadPool m_pool;
};

struct BenchServer
{
    httplib::Server server;
    std::atomic<long> connections {0};
    std::atomic<long> requests {0};
    std::thread thread;
    int port = 0;

    BenchServer(const Options &options, bool keep_alive)
    {
        const auto connect_delay = std::chrono::milliseconds(options.connect_ms);
        const auto response_delay = std::chrono::milliseconds(options.response_ms);
        server.set_tcp_nodelay(true);
        server.set_keep_alive_max_count(keep_alive ? 100000 : 1);
        server.set_keep_alive_timeout(2);
        server.new_task_queue
            = [this, connect_delay] { return new DelayedConnections(connect_delay, connections); };
        server.Get(
            ".*",
            [this, response_delay](const httplib::Request &request, httplib::Response &response) {
                // The page is built and compressed within the delay, so that the response
                // leaves exactly RESPONSE_MS after the request arrived.
                const auto due = std::chrono::steady_clock::now() + response_delay;
                ++requests;
                auto body = std::make_shared<std::string>(answer(request, response));
                if (request.get_header_value("Accept-Encoding").find("gzip") != std::string::npos) {
                    *body = gzipped(*body);
                    response.set_header("Content-Encoding", "gzip");
                }
                // A provider of known length: the library then sends the body as it is, where it
                // would otherwise compress it again, with brotli at its slowest setting.
                response.set_content_provider(
                    body->size(), "text/html; charset=utf-8",
                    [body](size_t offset, size_t length, httplib::DataSink &sink) {
                        return sink.write(body->data() + offset, length);
                    });
                std::this_thread::sleep_until(due);
            });
        port = server.bind_to_any_port("127.0.0.1");
        if (port <= 0) {
            std::fprintf(stderr, "bench_crawl: cannot bind a loopback port\n");
            std::_Exit(1);
        }
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~BenchServer()
    {
        server.stop();
        thread.join();
    }

    // The page for the request's host and path; sets the status.
    static std::string answer(const httplib::Request &request, httplib::Response &response)
    {
        static const std::regex engine_host(R"(r(\d+)\.([a-z]+\.localhost))");
        std::string host = request.get_header_value("Host");
        std::string port;
        if (const auto colon = host.rfind(':'); colon != std::string::npos) {
            port = host.substr(colon + 1);
            host.resize(colon);
        }
        std::smatch match;
        if (std::regex_match(host, match, engine_host) && request.path == "/search")
            return result_page(host, port, std::stoi(match[1]));
        for (const char *path : SITE_PAGES) {
            if (request.path == path)
                return site_page(host, request.path);
        }
        response.status = 404;
        return "<html><body><h1>Page introuvable</h1></body></html>";
    }
};

// Serves until the parent closes `commands`; each 's' read there writes the two servers'
// counters as one line to `replies`.
[[noreturn]] void run_servers(const Options &options, int commands, int replies)
{
    BenchServer kept(options, true);
    BenchServer closed(options, false);
    const std::string ports = std::to_string(kept.port) + " " + std::to_string(closed.port) + "\n";
    if (write(replies, ports.data(), ports.size()) < 0)
        std::_Exit(1);
    char command = 0;
    while (read(commands, &command, 1) == 1) {
        const std::string line = std::to_string(kept.connections) + " "
            + std::to_string(kept.requests) + " " + std::to_string(closed.connections) + " "
            + std::to_string(closed.requests) + "\n";
        if (write(replies, line.data(), line.size()) < 0)
            break;
    }
    kept.server.stop();
    closed.server.stop();
    std::_Exit(0);
}

// ---------------------------------------------------------------------------------------
// Client side

struct ServerLink
{
    pid_t pid = 0;
    int commands = -1;
    FILE *replies = nullptr;
    int kept_port = 0;
    int closed_port = 0;

    struct Counters
    {
        long kept_connections, kept_requests, closed_connections, closed_requests;
    };
    Counters counters() const
    {
        Counters c {};
        if (write(commands, "s", 1) != 1
            || std::fscanf(replies, "%ld %ld %ld %ld", &c.kept_connections, &c.kept_requests,
                           &c.closed_connections, &c.closed_requests)
                != 4) {
            std::fprintf(stderr, "bench_crawl: the server process does not answer\n");
            std::exit(1);
        }
        return c;
    }
};

ServerLink start_servers(const Options &options)
{
    int to_child[2];
    int from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (pid == 0) {
        close(to_child[1]);
        close(from_child[0]);
        run_servers(options, to_child[0], from_child[1]);
    }
    close(to_child[0]);
    close(from_child[1]);
    ServerLink link;
    link.pid = pid;
    link.commands = to_child[1];
    link.replies = fdopen(from_child[0], "r");
    if (!link.replies
        || std::fscanf(link.replies, "%d %d", &link.kept_port, &link.closed_port) != 2) {
        std::fprintf(stderr, "bench_crawl: the server process did not start\n");
        std::exit(1);
    }
    return link;
}

QStringList scan_urls(int port)
{
    QStringList urls;
    for (int i = 0; i < URLS; ++i) {
        if (i % (URLS / RESULT_PAGES) == 0) {
            const int page = i / (URLS / RESULT_PAGES);
            urls.append(QStringLiteral("http://r%1.%2.localhost:%3/search?q=camille+martin")
                            .arg(page)
                            .arg(QLatin1String(ENGINES[page % std::size(ENGINES)]))
                            .arg(port));
        } else {
            urls.append(QStringLiteral("http://site-%1.localhost:%2/").arg(i).arg(port));
        }
    }
    return urls;
}

double cpu_seconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct ScanRun
{
    double seconds = 0;
    double cpu = 0; // of this process, all threads
    int emails = 0;
    int page_lines = 0;
    int summaries = 0;
    QString error;
};

ScanRun scan(int port)
{
    const auto finder
        = std::make_shared<const ContactFinder>(5, std::make_shared<CurlHttpClient>());
    EmailScanWorker worker(scan_urls(port), finder, 80, WORKERS);
    ScanRun run;
    const ScanEvents &events = worker.events();
    QObject::connect(&events, &ScanEvents::domain_summary,
                     [&](const QString &, int pages, int, int, int) {
                         run.page_lines += pages;
                         ++run.summaries;
                     });
    // A URL that fails is its own error line; the end says whether the scan itself failed.
    QObject::connect(&events, &ScanEvents::progress, [&](const QString &line) {
        if (line.startsWith(QStringLiteral("   ⚠ Erreur sur ")))
            run.error = line;
    });
    QObject::connect(&events, &ScanEvents::finished, [&](const ScanOutcome &outcome, int emails) {
        run.emails = emails;
        if (outcome.kind() == ScanOutcome::Kind::Failed)
            run.error = outcome.message();
    });
    const double cpu_before = cpu_seconds();
    QElapsedTimer clock;
    clock.start();
    worker.run();
    run.seconds = clock.nsecsElapsed() / 1e9;
    run.cpu = cpu_seconds() - cpu_before;
    return run;
}

double peak_rss_mb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

bool parse_options(int argc, char *argv[], Options &options)
{
    for (int i = 1; i < argc; ++i) {
        const bool has_value = i + 1 < argc;
        if (has_value && std::strcmp(argv[i], "--response-ms") == 0)
            options.response_ms = std::atoi(argv[++i]);
        else if (has_value && std::strcmp(argv[i], "--connect-ms") == 0)
            options.connect_ms = std::atoi(argv[++i]);
        else
            return false;
    }
    return options.response_ms > 0 && options.connect_ms > options.response_ms;
}

} // namespace

int main(int argc, char *argv[])
{
    Options options;
    if (!parse_options(argc, argv, options)) {
        std::fprintf(stderr, "usage: bench_crawl [--response-ms N] [--connect-ms M], 0 < N < M\n");
        return 2;
    }
    // Before any thread exists in this process, so that the child may run the servers.
    ServerLink servers = start_servers(options);

    QCoreApplication app(argc, argv);
    HtmlDocument::init_parser();

    const int sites = URLS - RESULT_PAGES;
    // The links to "/accueil" (all but the first three of a result page) are not candidate
    // pages: the finder reads each of them itself, one more GET and page line.
    const int linked_pages = RESULT_PAGES * (LINKS_PER_RESULT_PAGE - 3);
    const long expected_gets
        = RESULT_PAGES * (1 + LINKS_PER_RESULT_PAGE * 29L) + sites * 29L + linked_pages;
    const long hosts = RESULT_PAGES * (1 + LINKS_PER_RESULT_PAGE) + sites;
    const int expected_emails = 3 * (sites + RESULT_PAGES * LINKS_PER_RESULT_PAGE);
    const int expected_page_lines
        = sites * 29 + RESULT_PAGES * (1 + LINKS_PER_RESULT_PAGE * 8) + linked_pages;
    const double ideal
        = (expected_gets * options.response_ms + hosts * options.connect_ms) / 1000.0 / WORKERS;

    bool sound = true;
    const auto check = [&](const char *name, const ScanRun &outcome, long connections,
                           long requests) {
        std::printf("%s: %.2f s (client CPU %.2f s), %ld GETs on %ld connections, %d e-mails, "
                    "%d page lines\n",
                    name, outcome.seconds, outcome.cpu, requests, connections, outcome.emails,
                    outcome.page_lines);
        if (!outcome.error.isEmpty() || requests != expected_gets
            || outcome.emails != expected_emails || outcome.page_lines != expected_page_lines
            || outcome.summaries != URLS) {
            std::printf("%s: unexpected scan (expected %ld GETs, %d e-mails, %d page lines, %d "
                        "summaries)%s%s\n",
                        name, expected_gets, expected_emails, expected_page_lines, URLS,
                        outcome.error.isEmpty() ? "" : ", error: ", qPrintable(outcome.error));
            sound = false;
        }
    };

    std::printf("delays: response %d ms, new connection %d ms; %d URLs (%d result pages), %ld "
                "GETs, %ld hosts; ideal %.2f s\n",
                options.response_ms, options.connect_ms, URLS, RESULT_PAGES, expected_gets, hosts,
                ideal);
    std::fflush(stdout);

    const ScanRun kept = scan(servers.kept_port);
    const ServerLink::Counters after_kept = servers.counters();
    check("with reuse", kept, after_kept.kept_connections, after_kept.kept_requests);
    std::fflush(stdout);

    const ScanRun closed = scan(servers.closed_port);
    const ServerLink::Counters after_closed = servers.counters();
    check("without reuse", closed, after_closed.closed_connections, after_closed.closed_requests);

    close(servers.commands);
    std::fclose(servers.replies);
    waitpid(servers.pid, nullptr, 0);

    std::printf("crawl: ratio=%.3f reuse_gain=%.2f peak_rss_mb=%.1f\n", kept.seconds / ideal,
                closed.seconds / kept.seconds, peak_rss_mb());
    return sound ? 0 : 1;
}
