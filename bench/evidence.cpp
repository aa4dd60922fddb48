// What looking for the search term on every page adds to the page analysis, single thread,
// over the extraction benchmark's generated corpus: for each page, the real
// ContactFinder::find (as bench_extract times it) against the evidence matching of a
// phone, an e-mail and a name (the page's content joined from its parsed pieces and its format
// characters removed, the <title> read and decoded, then each term's forms looked for in the
// content and title). The parse itself is not counted: the crawl has already parsed the page
// for its postal addresses. MB means 2^20 bytes of the pages' UTF-8.
#include "extract_corpus.h"

#include "contacts/contact_finder.h"
#include "contacts/html_document.h"
#include "exposure/evidence_snippet.h"
#include "exposure/page_title.h"
#include "exposure/term_forms.h"
#include "web/http_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

namespace {

constexpr double MB = 1024.0 * 1024.0;

// Serves the current page for the site's home page and 404 for every other candidate page,
// so that one find() analyses exactly one page.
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    HtmlDocument::init_parser();

    const QList<CorpusPage> pages = generate_corpus();
    QList<HtmlDocument> documents;
    qsizetype corpus_bytes = 0;
    for (const CorpusPage &page : pages) {
        documents.append(HtmlDocument(page.html));
        corpus_bytes += page.bytes;
    }
    const QList<TermForms> terms = {TermForms(QStringLiteral("06 12 34 56 78")),
                                    TermForms(QStringLiteral("jean.dupont@example.fr")),
                                    TermForms(QStringLiteral("Jean Dupont"))};
    std::fprintf(stderr, "corpus: generated, %lld pages, %.2f MB\n",
                 static_cast<long long>(pages.size()), corpus_bytes / MB);

    auto client = std::make_shared<OnePageClient>();
    const ContactFinder finder(5, client);
    const QString site = QStringLiteral("http://bench.localhost/");

    // Both sides page by page in the same pass, so that a slower moment of the machine weighs
    // on both; a warm-up pass, then at least two, up to about four seconds in all.
    qint64 extract_ns = 0, match_ns = 0;
    qsizetype bytes = 0;
    int found = 0;
    for (int pass = 0; pass < 3 || extract_ns + match_ns < 4'000'000'000LL; ++pass) {
        for (int i = 0; i < pages.size(); ++i) {
            client->serve(&pages[i].html);
            QElapsedTimer clock;
            clock.start();
            const ContactScanResult result = finder.find(site);
            const qint64 extract = clock.nsecsElapsed();
            Q_UNUSED(result);

            clock.restart();
            const QString content = documents[i].content();
            const QString title = HtmlDocument(title_markup(pages[i].html)).content();
            int matches = 0;
            for (const TermForms &term : terms) {
                if (const auto match = term.find_on_page(content, title)) {
                    EvidenceSnippet::around(match->in_title ? title : content, *match);
                    ++matches;
                }
            }
            const qint64 match = clock.nsecsElapsed();
            if (pass == 0) {
                found += matches;
                continue;
            }
            extract_ns += extract;
            match_ns += match;
            bytes += pages[i].bytes;
        }
        if (pass > 50)
            break;
    }
    client->serve(nullptr);

    std::printf("extraction: %.2f MB/s; matching: %.1f ms per MB; pages showing a term: %d\n",
                bytes / MB / (extract_ns / 1e9), match_ns / 1e6 / (bytes / MB), found);
    std::printf("evidence: overhead=%.3f mb_per_s=%.1f\n", double(match_ns) / double(extract_ns),
                bytes / MB / (match_ns / 1e9));
    return 0;
}
