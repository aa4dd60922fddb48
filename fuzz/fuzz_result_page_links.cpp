// Decoding of the links of a search-engine result page ("/url?q=" redirects and direct
// links), on any page body served for the engine's URL; then the whole crawl of that page,
// the same body standing for the home page of every site it links to.
#include "contacts/contact_finder.h"
#include "contacts/html_document.h"
#include "fuzz_support.h"

#include <QSet>

#include <memory>

namespace {

const QString ENGINE_URL = QStringLiteral("https://www.google.com/search?q=contact");

// Serves the fuzzed body for the engine URL and every home page; 404 elsewhere.
class BodyClient : public HttpClient
{
public:
    QString body;
    HttpResponse get(const QString &url, const HttpHeaders &, int,
                     const std::atomic_bool &) override
    {
        if (url == ENGINE_URL || url.endsWith(u'/'))
            return {200, body, {}, {}};
        return {404, QString(), {}, {}};
    }
};

void check_distinct(const QStringList &items)
{
    FUZZ_CHECK(QSet<QString>(items.begin(), items.end()).size() == items.size(), items.join(u'|'));
}

void check_links(const QStringList &links)
{
    FUZZ_CHECK(links.size() <= 5, links.join(u'|'));
    QSet<QString> domains;
    for (const QString &link : links) {
        // Every link kept was split into a domain once; doing it again must not throw.
        QString domain;
        try {
            domain = ContactFinder::domain_from_url(link);
        } catch (const InvalidUrlError &) {
            fuzz_fail("a kept link has no valid domain", link);
        }
        FUZZ_CHECK(!domain.isEmpty() && !domains.contains(domain), link);
        domains.insert(domain);
        FUZZ_CHECK(link.startsWith(QLatin1String("http")), link);
    }
}

void check_crawl(const ContactScanResult &result)
{
    FUZZ_CHECK(!result.pages_checked.isEmpty()
                   && result.pages_checked.first().startsWith(ENGINE_URL),
               result.pages_checked.join(u'|'));
    FUZZ_CHECK(result.suggestions.isEmpty(), result.suggestions.join(u'|'));
    check_distinct(result.found);
    for (const QString &email : result.found)
        FUZZ_CHECK(email == email.toLower() && email.contains(u'@'), email);
    check_distinct(result.phones);
    for (const QString &phone : result.phones)
        FUZZ_CHECK(ContactFinder::normalize_phone(phone) == phone, phone);
    check_distinct(result.addresses);
    FUZZ_CHECK(result.addresses.size() <= 20, QString::number(result.addresses.size()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    HtmlDocument::init_parser();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const auto client = std::make_shared<BodyClient>();
    static const ContactFinder finder(5, client);

    client->body = fuzz_text(data, size);
    check_links(finder.find_direct_links_on_search_page(ENGINE_URL));
    // A link the page offers must never make the crawl of the page itself fail.
    try {
        check_crawl(finder.find(ENGINE_URL));
    } catch (const std::exception &error) {
        fuzz_fail("the crawl of a result page threw", QString::fromUtf8(error.what()));
    }
    return 0;
}
