// Page analysis throughput: what the contact crawl does with one fetched page (the e-mail,
// phone and address extractors, one HTML parse shared with the mailto:/tel: anchor walk),
// single thread, on the generated corpus or on the .html files of a folder.
//
//     bench_extract                  generated corpus, 10 KB to 2 MB
//     bench_extract DIR              every .html file under DIR (decoded as the HTTP client
//                                    decodes a body without Content-Type)
//     bench_extract --write-corpus DIR   writes the generated corpus to DIR and exits
//
// The headline figure runs the real ContactFinder::find on a site whose home page is the
// page and whose other candidate pages answer 404 at once; the stage lines time each step
// on its own to show where the time goes. MB means 2^20 bytes of UTF-8 (or file bytes).
#include "extract_corpus.h"

#include "contacts/contact_finder.h"
#include "contacts/html_document.h"
#include "web/http_body_decoder.h"
#include "web/http_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr double MB = 1024.0 * 1024.0;

double peak_rss_mb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// Serves the current page for the site's home page and 404 for every other candidate page,
// without any network: the finder then analyses exactly one page per find().
class OnePageClient : public HttpClient
{
public:
    void serve(const QString *page) { m_page = page; }

    HttpResponse get(const QString &url, const HttpHeaders &, int,
                     const std::atomic_bool &) override
    {
        if (m_page && url.endsWith(QLatin1String(".localhost/")))
            return {200, *m_page, {}, {}};
        return {404, QString(), {}, {}};
    }

private:
    const QString *m_page = nullptr;
};

QList<CorpusPage> read_folder(const QString &folder)
{
    QList<CorpusPage> pages;
    QDirIterator files(folder, {QStringLiteral("*.html")}, QDir::Files,
                       QDirIterator::Subdirectories);
    QStringList paths;
    while (files.hasNext())
        paths.append(files.next());
    std::sort(paths.begin(), paths.end());
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "bench_extract: cannot read %s\n", qPrintable(path));
            continue;
        }
        const QByteArray bytes = file.readAll();
        pages.append(
            {QDir(folder).relativeFilePath(path), decode_http_body(bytes, {}), bytes.size()});
    }
    return pages;
}

int write_corpus(const QString &folder)
{
    QDir().mkpath(folder);
    for (const CorpusPage &page : generate_corpus()) {
        QFile file(QDir(folder).filePath(page.name));
        if (!file.open(QIODevice::WriteOnly) || file.write(page.html.toUtf8()) != page.bytes) {
            std::fprintf(stderr, "bench_extract: cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}

QString size_class(qsizetype bytes)
{
    for (const int kb : {16, 32, 64, 128, 256, 512, 1024, 2048}) {
        if (bytes <= qsizetype(kb) * 1100)
            return QStringLiteral("<= %1 KB").arg(kb, 4);
    }
    return QStringLiteral(">  2 MB");
}

struct Stages
{
    qint64 emails = 0, phones = 0, parse = 0, postal = 0, anchors = 0;
    int email_count = 0, phone_count = 0, address_count = 0, href_count = 0;
};

// The steps of one page's analysis, timed one by one (a copy of the crawl's sequence, for the
// breakdown only).
void time_stages(const QString &html, Stages &stages)
{
    QElapsedTimer clock;
    clock.start();
    stages.email_count += ContactFinder::extract_emails_from_text(html).size();
    stages.emails += clock.nsecsElapsed();

    clock.restart();
    stages.phone_count += ContactFinder::extract_phones_from_text(html).size();
    stages.phones += clock.nsecsElapsed();

    clock.restart();
    const HtmlDocument document(html);
    const QString text = document.text();
    stages.parse += clock.nsecsElapsed();

    clock.restart();
    QRegularExpressionMatchIterator matches = ContactFinder::POSTAL_RE.globalMatch(text);
    while (matches.hasNext()) {
        matches.next();
        ++stages.address_count;
    }
    stages.postal += clock.nsecsElapsed();

    clock.restart();
    for (const QString &href : document.hrefs()) {
        const QString lowered = href.toLower();
        if (lowered.startsWith(QLatin1String("mailto:"))
            || lowered.startsWith(QLatin1String("tel:")))
            ++stages.href_count;
    }
    stages.anchors += clock.nsecsElapsed();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    HtmlDocument::init_parser();
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--write-corpus"))
        return write_corpus(args[1]);
    if (args.size() > 1 || (args.size() == 1 && args[0].startsWith(QLatin1Char('-')))) {
        std::fprintf(stderr, "usage: bench_extract [DIR | --write-corpus DIR]\n");
        return 2;
    }

    const bool from_folder = args.size() == 1;
    if (from_folder && !QFileInfo(args[0]).isDir()) {
        std::fprintf(stderr, "bench_extract: %s is not a folder\n", qPrintable(args[0]));
        return 2;
    }
    const QList<CorpusPage> pages = from_folder ? read_folder(args[0]) : generate_corpus();
    if (pages.isEmpty()) {
        std::fprintf(stderr, "bench_extract: no .html file under %s\n", qPrintable(args.value(0)));
        return 2;
    }
    qsizetype corpus_bytes = 0;
    for (const CorpusPage &page : pages)
        corpus_bytes += page.bytes;
    std::printf("corpus: %s, %lld pages, %.2f MB\n",
                from_folder ? qPrintable(args[0]) : "generated",
                static_cast<long long>(pages.size()), corpus_bytes / MB);

    auto client = std::make_shared<OnePageClient>();
    const ContactFinder finder(5, client);
    const QString site = QStringLiteral("http://bench.localhost/");

    // Repeats the corpus until about two seconds of analysis (at least twice) after a warm-up
    // pass, so that small folders give a stable figure as well.
    QMap<QString, QPair<qsizetype, qint64>> by_size; // class -> bytes, nanoseconds
    int found = 0;
    qint64 total_ns = 0;
    qsizetype total_bytes = 0;
    for (int pass = 0; pass < 3 || total_ns < 2'000'000'000LL; ++pass) {
        for (const CorpusPage &page : pages) {
            client->serve(&page.html);
            QElapsedTimer clock;
            clock.start();
            const ContactScanResult result = finder.find(site);
            const qint64 ns = clock.nsecsElapsed();
            if (pass == 0) {
                found += result.found.size() + result.phones.size() + result.addresses.size();
                continue;
            }
            total_ns += ns;
            total_bytes += page.bytes;
            auto &bucket = by_size[size_class(page.bytes)];
            bucket.first += page.bytes;
            bucket.second += ns;
        }
        if (pass > 50)
            break;
    }
    client->serve(nullptr);

    for (auto it = by_size.cbegin(); it != by_size.cend(); ++it)
        std::printf("pages %s: %8.2f MB/s\n", qPrintable(it.key()),
                    it.value().first / MB / (it.value().second / 1e9));

    Stages stages;
    for (const CorpusPage &page : pages)
        time_stages(page.html, stages);
    const auto stage_line = [&](const char *name, qint64 ns) {
        std::printf("stage %-8s %8.1f ms  %8.2f MB/s\n", name, ns / 1e6,
                    corpus_bytes / MB / (std::max<qint64>(ns, 1) / 1e9));
    };
    stage_line("emails", stages.emails);
    stage_line("phones", stages.phones);
    stage_line("parse", stages.parse);
    stage_line("postal", stages.postal);
    stage_line("anchors", stages.anchors);
    std::printf("contacts per pass: %d (e-mails, phones, addresses); anchors mailto/tel: %d\n",
                found, stages.href_count);

    std::printf("extract: mb_per_s=%.2f peak_rss_mb=%.1f\n", total_bytes / MB / (total_ns / 1e9),
                peak_rss_mb());
    return 0;
}
