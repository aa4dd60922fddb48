// The domain and base-URL helpers, on any URL text (result links, hrefs, typed terms).
#include "contacts/contact_finder.h"
#include "fuzz_support.h"
#include "graph/core_graph.h"
#include "intelligence/domain_memory.h"
#include "intelligence/entity_memory.h"
#include "text/url_domain.h"
#include "text/url_head.h"

namespace {

void check_contact_finder_helpers(const QString &url)
{
    QString domain;
    try {
        domain = ContactFinder::domain_from_url(url);
    } catch (const InvalidUrlError &) {
        // Both helpers split the URL the same way, so base_url must refuse it too.
        try {
            ContactFinder::base_url(url);
        } catch (const InvalidUrlError &) {
            return;
        }
        fuzz_fail("base_url accepts a URL that domain_from_url refuses", url);
    }
    FUZZ_CHECK(domain == domain.toLower(), domain);

    const QString base = ContactFinder::base_url(url);
    FUZZ_CHECK(base.contains(QLatin1String("://")), base);
    const QStringList pages = ContactFinder::candidate_pages(url);
    FUZZ_CHECK(pages.size() == ContactFinder::CANDIDATE_PATHS.size(), base);
    for (qsizetype i = 0; i < pages.size(); ++i)
        FUZZ_CHECK(pages[i] == base + ContactFinder::CANDIDATE_PATHS[i], pages[i]);
    ContactFinder::is_search_engine_url(url);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString url = fuzz_text(data, size);

    check_contact_finder_helpers(url);

    const std::optional<QString> location = checked_network_location(url);
    if (location)
        FUZZ_CHECK(url.contains(*location), *location);

    // The graph and the memories file URLs under the same domain.
    const QString domain = memory_domain_from_url(url);
    FUZZ_CHECK(domain == domain.toLower(), domain);
    static const CoreGraph graph;
    FUZZ_CHECK(graph.domain_from_url(url) == domain, url);
    FUZZ_CHECK(DomainMemory::domain_from_url(url) == domain, url);
    FUZZ_CHECK(EntityMemory::domain_from_url(url) == domain, url);
    return 0;
}
