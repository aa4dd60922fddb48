#pragma once

#include "database/collected_source.h"
#include "database/found_page.h"
#include "intelligence/scan_news.h"
#include "scan/scan_outcome.h"
#include "search/search_result.h"
#include "sources/api_sources.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <array>
#include <memory>
#include <optional>

// What the last search and its scan gave, as the tabs read it.
struct SearchState
{
    // Contacts reported by the scans of this window, as received.
    struct FoundContacts
    {
        QSet<QString> emails;
        QSet<QString> phones;
        QSet<QString> addresses;
    };
    // Counts of one scanned domain: pages, e-mails, phones, addresses.
    using DomainCounts = std::array<int, 4>;
    // What the last scan could read: pages read, pages requested, contacts found.
    struct ScanTally
    {
        int pages_read = 0;
        int pages_requested = 0;
        int contacts_found = 0;
    };

    QString last_query;
    QList<SearchResult> current_results;
    // The API sources whose rows are among the current results.
    std::shared_ptr<const ApiSources> sources = std::make_shared<const ApiSources>();
    FoundContacts found;
    QMap<QString, DomainCounts> scan_stats;
    std::optional<ScanTally> scan_tally;
    // How the last scan ended, for the end-of-scan steps.
    ScanOutcome last_outcome;
    // Taken when the last search started its scan.
    std::optional<ScanMark> scan_start;
    ScanNewValues last_scan_news;
    // Whether the last scan's news were reckoned against an earlier search of its term.
    bool news_compared = false;
    // Where each e-mail of this run was first found.
    QHash<QString, CollectedSource> email_sources;
    // The writes that failed since the last scan started, and the first one's error.
    int failed_writes = 0;
    QString first_write_error;
    // The last outcome of each engine and API source the scans of this run involved, by
    // name ("OK", "CAPTCHA", "HTTP 429"…).
    QMap<QString, QString> engine_states;
    // The organic results the last search's scan followed, in the order found.
    QList<FoundPage> found_pages;
    // The last search's row id, set on the writer's thread once it is stored (0 before);
    // read there only.
    std::shared_ptr<const qint64> search_id;
};
