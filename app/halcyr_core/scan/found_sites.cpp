#include "scan/found_sites.h"

#include "contacts/search_engines.h"
#include "exposure/best_recipient.h"
#include "exposure/evidence_status.h"
#include "exposure/evidence_store.h"
#include "intelligence/exposure_engine.h"
#include "intelligence/found_page_ranking.h"
#include "scan/workspace.h"
#include "text/url_head.h"

#include <algorithm>

QStringList FoundSites::site_urls() const
{
    const SearchState &state = m_context.search();
    QStringList urls;
    for (const FoundPage &page : state.found_pages)
        urls.append(page.url);
    for (const SearchResult &result : state.current_results) {
        try {
            if (!SearchEngines::is_search_engine_url(result.url) && !urls.contains(result.url))
                urls.append(result.url);
        } catch (const UnsplittableUrlError &) {
            // No site to show.
        }
    }
    return urls;
}

bool FoundSites::any_page() const
{
    return !m_context.search().found_pages.isEmpty();
}

QSet<QString> FoundSites::evidence_urls() const
{
    QSet<QString> urls;
    const QString &query = m_context.search().last_query;
    if (query.isEmpty())
        return urls;
    for (const EvidenceRow &row : EvidenceStore(m_context.db()).list(query)) {
        if (EvidenceStatus::shows_term(row.status))
            urls.insert(row.url);
    }
    return urls;
}

QList<RankedResult> FoundSites::ranked(int limit) const
{
    const SearchState &state = m_context.search();
    return FoundPageRanking::rank(state.last_query, state.found_pages, evidence_urls(), limit);
}

ExposureSummary FoundSites::exposure(const QList<RankedResult> &ranked) const
{
    if (!any_page())
        return ExposureEngine().compute({}, 0, 0, 0, 0);
    const CollectedContacts &lists = m_context.collected();
    QSet<QString> domains;
    for (const FoundPage &page : m_context.search().found_pages)
        domains.insert(page.domain);
    return ExposureEngine().compute(
        ranked, static_cast<int>(lists.emails.size()), static_cast<int>(lists.phones.size()),
        static_cast<int>(lists.addresses.size()), static_cast<int>(domains.size()));
}

QList<EvidenceSite> FoundSites::evidence_sites() const
{
    const QString &query = m_context.search().last_query;
    if (query.isEmpty())
        return {};
    QList<EvidenceRow> rows = EvidenceStore(m_context.db()).list(query);
    // Listed last seen first: the page seen first comes first here.
    std::reverse(rows.begin(), rows.end());
    QList<EvidenceSite> sites;
    QSet<QString> listed;
    for (const EvidenceRow &row : std::as_const(rows)) {
        if (!EvidenceStatus::shows_term(row.status) || listed.contains(row.domain))
            continue;
        listed.insert(row.domain);
        sites.append({row.domain, row.url,
                      best_recipient(m_context.db().collected_emails_of_domain(row.domain))});
    }
    return sites;
}
