#pragma once

#include "contacts/contact_scan_result.h"
#include "contacts/crawl_session.h"
#include "contacts/result_page_links.h"
#include "text/url_head.h"
#include "web/http_client.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// A URL that cannot be split into scheme and network location.
using InvalidUrlError = UnsplittableUrlError;

// Crawls one URL for contact data: e-mail addresses, French phone numbers and French postal
// addresses. An ordinary site is read on a fixed list of candidate pages; a search-engine
// result page leads to the sites it links to, and each page it links to is read itself
// once per session, before its site's candidate pages (unless it is one of them). With a
// search term in the session, every page read is matched against its forms: its text and
// its title (ContactScanResult::evidence, pages_read). A linked page is read for the term
// only, not for contacts: it is where the term shows, not the site's own contact page.
//
// A site whose page fails at the transport level (name not resolved, connection refused or
// reset, TLS failure, time-out) or answers 429 is not asked for its remaining candidate
// pages: each of them gets the line that page got. Neither is a site whose pages have
// together waited SITE_BUDGET_PAGE_TIMEOUTS page time-outs. A site gives at most
// CONTACT_VALUES_PER_PAGE values of each kind per page and CONTACT_VALUES_PER_SITE in all;
// values and domains are stored without format characters. Result pages go through a
// CrawlSession, which paces the requests to each engine host and suspends an engine that
// turns the crawl away; within one session, each site is crawled once.
//
// A row of one of the session's API sources is read as a result page: one GET that follows
// no redirect (the key goes to the source's own host only), whose JSON results are the
// organic links, paced and suspended as an engine is. A 429 asking to wait at most
// API_WAIT_MAX_S is sent once more after that wait; an exhausted rate window delays the next
// request to the host as long (within API_WAIT_MAX_S).
//
// The finder is immutable after construction and every call works on local data and on the
// thread-safe session, so one instance can serve several threads at once.
class ContactFinder
{
public:
    static const QRegularExpression EMAIL_RE;
    static const QRegularExpression PHONE_CANDIDATE_RE;
    static const QRegularExpression POSTAL_RE;
    // The pages read on a site, in order.
    static const QStringList CANDIDATE_PATHS;

    // Without a client, a CurlHttpClient is used.
    explicit ContactFinder(int timeout = 5, std::shared_ptr<HttpClient> http = {});
    virtual ~ContactFinder();

    // Seconds allowed to every GET.
    int timeout() const { return m_timeout; }
    // Headers of every GET: the User-Agent.
    const HttpHeaders &headers() const { return m_headers; }

    // The usual contact addresses of a domain; none for an empty or search-engine domain.
    static QStringList standard_emails(const QString &domain);
    // The display form "0X XX XX XX XX" of a French number, or nothing.
    static std::optional<QString> normalize_phone(const QString &value);
    // Distinct lower-case addresses, sorted; image names and no-reply addresses left out.
    static QStringList extract_emails_from_text(const QString &text);
    // Distinct display forms, sorted.
    static QStringList extract_phones_from_text(const QString &text);
    // Postal addresses in the text of the HTML document: distinct, sorted, at most 20.
    static QStringList extract_addresses_from_text(const QString &text);

    // contact_domain_from_url: lower-case host and port without "www."; "https://" is
    // assumed without "://". Throws InvalidUrlError.
    static QString domain_from_url(const QString &url);
    // Throws InvalidUrlError.
    static bool is_search_engine_url(const QString &url);
    // "{scheme}://{network location}" as written. Throws InvalidUrlError.
    static QString base_url(const QString &url);
    // The candidate pages of the URL's site. Throws InvalidUrlError.
    static QStringList candidate_pages(const QString &url);

    // The first organic links of a result page (ResultPageLinks) to at most five distinct
    // domains, read from its HTML-only form (SearchEngines::fetched_form); empty on any
    // failure, for a status of 400 or more and for any outcome but Results.
    QStringList find_direct_links_on_search_page(const QString &url) const;

    // Never throws for a page that fails (it becomes an error line); throws InvalidUrlError
    // before any fetch when the URL itself cannot be split. Runs in a session of its own.
    ContactScanResult find(const QString &url) const;
    // The same crawl, which starts no further GET once `cancelled` is true: the GET in
    // flight is cut short and the result holds only what was gathered until then.
    ContactScanResult find(const QString &url, const std::atomic_bool &cancelled) const;
    // The same crawl within the session of a scan, shared with the scan's other crawls: a
    // site the session has crawled already, from this URL or a result page's link, gives
    // that crawl's result again without any GET, and so does a linked page already read.
    virtual ContactScanResult find(const QString &url, const std::atomic_bool &cancelled,
                                   CrawlSession &session) const;

    // The crawl of `url` as a result page's link: the linked page itself read (for the
    // term, within the session), then its site's crawl, merged as a result page merges its
    // links. For the links of a result page read elsewhere (the built-in browser).
    ContactScanResult find_linked(const QString &url, const std::atomic_bool &cancelled,
                                  CrawlSession &session) const;

    // How many levels of result pages reached from a result page are analysed: a result
    // page linked from the first one is analysed, result pages linked from that one are
    // skipped.
    static constexpr int MAX_NESTED_RESULT_PAGES = 1;

private:
    struct ResultPage;
    struct SiteCrawl;
    // A linked URL's own page (empty when it is one of its site's candidate pages, or a
    // result page) and its site's crawl.
    struct LinkCrawl
    {
        ContactScanResult page;
        ContactScanResult site;
    };

    ContactScanResult crawl(const QString &url, int result_page_depth,
                            const std::atomic_bool &cancelled, CrawlSession &session) const;
    ContactScanResult crawl_result_page(const QString &url, const QString &domain,
                                        int result_page_depth, const std::atomic_bool &cancelled,
                                        CrawlSession &session) const;
    ContactScanResult crawl_source_page(const ApiSource &source, const QString &url,
                                        const QString &domain, int result_page_depth,
                                        const std::atomic_bool &cancelled,
                                        CrawlSession &session) const;
    // Crawls the organic links of a result page read for `engine` into `result`.
    void follow_links(int engine, const QList<OrganicResult> &results, int result_page_depth,
                      const std::atomic_bool &cancelled, CrawlSession &session,
                      ContactScanResult &result) const;
    LinkCrawl crawl_link(const QString &url, int result_page_depth,
                         const std::atomic_bool &cancelled, CrawlSession &session) const;
    ContactScanResult crawl_site(const QString &url, const QString &domain,
                                 const std::atomic_bool &cancelled, CrawlSession &session,
                                 SiteCrawl &state) const;
    ContactScanResult crawl_linked_page(const QString &url, const QString &domain,
                                        const std::atomic_bool &cancelled, CrawlSession &session,
                                        SiteCrawl &state) const;
    // GETs `page` as the state of its site's crawl allows, adds its line to `result` and
    // gives a page answering below 400 to `analyse`.
    void read_page(const QString &page, const QString &domain, const std::atomic_bool &cancelled,
                   CrawlSession &session, SiteCrawl &state, ContactScanResult &result,
                   const std::function<void(const QString &body)> &analyse) const;
    ResultPage read_result_page(const QString &url, const std::atomic_bool &cancelled) const;

    int m_timeout;
    HttpHeaders m_headers;
    std::shared_ptr<HttpClient> m_http;
};
