#include "contacts/contact_finder.h"

#include "text/code_point_order.h"
#include "text/contains_any.h"
#include "text/format_characters.h"
#include "text/url_domain.h"
#include "text/url_head.h"

#include "config.h"
#include "contacts/html_document.h"
#include "contacts/result_page_links.h"
#include "contacts/search_engines.h"
#include "exposure/page_evidence.h"
#include "exposure/page_title.h"
#include "web/curl_http_client.h"

#include <QSet>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

QRegularExpression compiled(const QString &pattern)
{
    QRegularExpression expression(pattern, QRegularExpression::UseUnicodePropertiesOption);
    // Compiled here, once, so that threads sharing the expression only ever read it.
    expression.optimize();
    return expression;
}

QStringList sorted(const QSet<QString> &items)
{
    QStringList list(items.begin(), items.end());
    std::sort(list.begin(), list.end(), code_point_less);
    return list;
}

void unite(QSet<QString> &set, const QStringList &items)
{
    set.unite(QSet<QString>(items.begin(), items.end()));
}

constexpr qsizetype MAX_ADDRESSES = 20;
constexpr qsizetype LINKED_SITE_PAGE_LINES = 8;
constexpr qsizetype LINKED_SITE_ERROR_LINES = 3;

const QString ENGINE_PAGE_LINE = QStringLiteral("%1 [page moteur analysée pour liens directs]");
const QString NO_DIRECT_LINK_LINE
    = QStringLiteral("Aucun lien direct exploitable trouvé depuis le moteur.");

// The text after the scheme of a mailto: or tel: link, up to its query.
QString link_value(const QString &href)
{
    QString value = href.mid(href.indexOf(QLatin1Char(':')) + 1);
    const qsizetype query = value.indexOf(QLatin1Char('?'));
    if (query >= 0)
        value.truncate(query);
    return without_format_characters(value).trimmed();
}

QStringList addresses_in_document_text(const QString &document_text)
{
    QSet<QString> addresses;
    QRegularExpressionMatchIterator matches = ContactFinder::POSTAL_RE.globalMatch(document_text);
    while (matches.hasNext()) {
        QString address = without_format_characters(matches.next().captured(0)).trimmed();
        address.replace(QLatin1Char('\n'), QLatin1String(", "));
        if (address.size() <= POSTAL_ADDRESS_MAX_LENGTH)
            addresses.insert(address);
    }
    return sorted(addresses).mid(0, MAX_ADDRESSES);
}

struct ContactSets
{
    QSet<QString> emails;
    QSet<QString> phones;
    QSet<QString> addresses;
};

// The values of one site, bounded: at most CONTACT_VALUES_PER_PAGE of each kind from a page
// (the first in code-point order) and CONTACT_VALUES_PER_SITE of each kind in all.
class BoundedContacts
{
public:
    void add_page(const ContactSets &page)
    {
        add(page.emails, m_kept.emails, m_seen.emails);
        add(page.phones, m_kept.phones, m_seen.phones);
        add(page.addresses, m_kept.addresses, m_seen.addresses);
    }

    const ContactSets &kept() const { return m_kept; }

    // Distinct values met and not kept.
    qsizetype ignored() const
    {
        return m_seen.emails.size() - m_kept.emails.size() + m_seen.phones.size()
            - m_kept.phones.size() + m_seen.addresses.size() - m_kept.addresses.size();
    }

private:
    static void add(const QSet<QString> &page, QSet<QString> &kept, QSet<QString> &seen)
    {
        seen.unite(page);
        const QStringList values = sorted(page);
        for (qsizetype i = 0; i < values.size() && i < CONTACT_VALUES_PER_PAGE; ++i) {
            if (kept.size() < CONTACT_VALUES_PER_SITE || kept.contains(values[i]))
                kept.insert(values[i]);
        }
    }

    ContactSets m_kept;
    ContactSets m_seen;
};

// Adds the time of its scope to a total.
struct WaitClock
{
    using Clock = std::chrono::steady_clock;
    Clock::duration &total;
    Clock::time_point start = Clock::now();
    ~WaitClock() { total += Clock::now() - start; }
};

const QString IGNORED_VALUES_LINE
    = QStringLiteral("   ⚠ %1 valeur(s) ignorée(s) au-delà de la limite sur %2.");
const QString SLOW_SITE_LINE = QStringLiteral("   ⚠ Site trop lent : %1 abandonné après %2 s.");
const QString SLOW_SITE_SKIP = QStringLiteral(" -> site trop lent, page non demandée");

// A page read, matched against the session's term when it has one: the whole of its
// content, and its title.
void match_term(const CrawlSession &session, const QString &page, const QString &domain,
                const QString &body, const HtmlDocument &document, ContactScanResult &result)
{
    const TermForms *term = session.term();
    if (!term)
        return;
    result.pages_read.append(page);
    const QString title = HtmlDocument(title_markup(body)).content();
    std::optional<FoundEvidence> evidence
        = page_evidence(*term, page, domain, document.content(), title);
    if (!evidence)
        return;
    evidence->text_length = document.text_length();
    result.evidence.append(std::move(*evidence));
}

// Each value not yet placed was read on `page`.
void note_pages(QHash<QString, QString> &pages_of, const QSet<QString> &values, const QString &page)
{
    for (const QString &value : values) {
        if (!pages_of.contains(value))
            pages_of.insert(value, page);
    }
}

// The places of a linked site's values, the first place of a value kept.
// Whether the request may go; otherwise the scan was stopped, or the engine is suspended
// and `result` says so.
bool granted(const CrawlSession::RequestTurn &turn, int engine, const CrawlSession &session,
             ContactScanResult &result)
{
    switch (turn.kind()) {
    case CrawlSession::Turn::Cancelled:
        return false;
    case CrawlSession::Turn::Suspended:
        result.engine_page = ResultPageVisit {engine, false, *session.suspension(engine)};
        return false;
    case CrawlSession::Turn::Granted:
        break;
    }
    return true;
}

void add_pages_of(ContactPages &pages, const ContactScanResult &site)
{
    const auto add = [](QHash<QString, QString> &into, const QHash<QString, QString> &from) {
        for (auto it = from.cbegin(); it != from.cend(); ++it) {
            if (!into.contains(it.key()))
                into.insert(it.key(), it.value());
        }
    };
    add(pages.emails, site.pages_of.emails);
    add(pages.phones, site.pages_of.phones);
    add(pages.addresses, site.pages_of.addresses);
}

// Adds what a result page's link gave (the linked page, then its site's crawl) to the
// page's result and its contact sets.
void add_link(const ContactScanResult &page, const ContactScanResult &site,
              ContactScanResult &result, ContactSets &sets)
{
    unite(sets.emails, site.found);
    unite(sets.phones, site.phones);
    unite(sets.addresses, site.addresses);
    add_pages_of(result.pages_of, site);
    result.found_pages.append(site.found_pages);
    result.pages_checked.append(page.pages_checked);
    result.pages_checked.append(site.pages_checked.mid(0, LINKED_SITE_PAGE_LINES));
    result.errors.append(page.errors);
    result.errors.append(site.errors.mid(0, LINKED_SITE_ERROR_LINES));
    for (const ContactScanResult *part : {&page, &site}) {
        for (const QString &line : part->notices) {
            if (!result.notices.contains(line))
                result.notices.append(line);
        }
        result.evidence.append(part->evidence);
        result.pages_read.append(part->pages_read);
        result.pages_gone.append(part->pages_gone);
        result.kept_answers.append(part->kept_answers);
    }
}

// The evidence of an organic result whose page was not read: its engine's extract (or
// title) shows the term.
std::optional<FoundEvidence> extract_evidence(const TermForms &term, const OrganicResult &organic,
                                              const QString &domain, const QString &engine)
{
    std::optional<FoundEvidence> evidence
        = page_evidence(term, organic.url, domain, organic.snippet, organic.title);
    if (evidence) {
        evidence->snippet = organic.snippet.isEmpty() ? organic.title : organic.snippet;
        evidence->seen_in = QStringLiteral("extrait de %1").arg(engine);
    }
    return evidence;
}

// Whether `url` is one of its site's candidate pages (a bare "https://a.example" being its
// "/"); a fragment does not make another page.
bool is_candidate_page(const QString &url)
{
    QString page = url.section(QLatin1Char('#'), 0, 0);
    if (page == ContactFinder::base_url(page))
        page += QLatin1Char('/');
    return ContactFinder::candidate_pages(page).contains(page);
}

// The failures after which a site's remaining pages are not asked for.
bool is_transport_failure(HttpFailure kind)
{
    return kind == HttpFailure::NameNotResolved || kind == HttpFailure::ConnectionFailed
        || kind == HttpFailure::TlsFailure || kind == HttpFailure::TimedOut;
}

} // namespace

const QRegularExpression ContactFinder::EMAIL_RE
    = compiled(QStringLiteral(R"([A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,})"));

const QRegularExpression ContactFinder::PHONE_CANDIDATE_RE = compiled(QStringLiteral(
    R"((?<![\d.])(?:(?:\+33|0033)[\s.\-]?[1-9](?:[\s.\-]?\d{2}){4}|0[1-9](?:[\s.\-]?\d{2}){4})(?![\d.]))"));

const QRegularExpression ContactFinder::POSTAL_RE = compiled(QStringLiteral(
    R"((?im)\b\d{1,4}\s+(?:rue|avenue|av\.|boulevard|bd|chemin|impasse|place|route|allée|allee|quai|cours)\s+[^\n,;]{3,80}[,\s]+\d{5}\s+[A-Za-zÀ-ÿ' ]{2,60})"));

const QStringList ContactFinder::CANDIDATE_PATHS = {
    QStringLiteral("/"),
    QStringLiteral("/contact"),
    QStringLiteral("/contacts"),
    QStringLiteral("/contactez-nous"),
    QStringLiteral("/nous-contacter"),
    QStringLiteral("/mentions-legales"),
    QStringLiteral("/mentions-légales"),
    QStringLiteral("/legal"),
    QStringLiteral("/legal-notice"),
    QStringLiteral("/privacy"),
    QStringLiteral("/privacy-policy"),
    QStringLiteral("/politique-confidentialite"),
    QStringLiteral("/confidentialite"),
    QStringLiteral("/rgpd"),
    QStringLiteral("/dpo"),
    QStringLiteral("/donnees-personnelles"),
    QStringLiteral("/about"),
    QStringLiteral("/a-propos"),
    QStringLiteral("/qui-sommes-nous"),
    QStringLiteral("/support"),
    QStringLiteral("/help"),
    QStringLiteral("/equipe"),
    QStringLiteral("/team"),
    QStringLiteral("/staff"),
    QStringLiteral("/annuaire"),
    QStringLiteral("/directory"),
    QStringLiteral("/cgu"),
    QStringLiteral("/conditions-generales"),
    QStringLiteral("/sitemap.xml"),
};

ContactFinder::ContactFinder(int timeout, std::shared_ptr<HttpClient> http)
    : m_timeout(timeout),
      m_headers {{"User-Agent", QStringLiteral("Ombrelis-Pro/2.0 (+%1)").arg(BRAND_SITE).toUtf8()}},
      m_http(http ? std::move(http) : std::make_shared<CurlHttpClient>())
{
    // The finder is built on the main thread, before any pool thread parses a page.
    HtmlDocument::init_parser();
}

ContactFinder::~ContactFinder() = default;

QStringList ContactFinder::standard_emails(const QString &domain)
{
    if (domain.isEmpty() || SearchEngines::is_search_engine_domain(domain))
        return {};
    QStringList emails;
    for (const char *local : {"contact", "privacy", "dpo", "rgpd", "legal"})
        emails.append(QLatin1String(local) + QLatin1Char('@') + domain);
    return emails;
}

std::optional<QString> ContactFinder::normalize_phone(const QString &value)
{
    std::u32string raw;
    for (const char32_t c : value.toUcs4()) {
        if (c == U'+' || QChar::isDigit(c))
            raw.push_back(c);
    }
    if (raw.starts_with(U"0033"))
        raw.replace(0, 4, U"+33");

    std::u32string local;
    if (raw.starts_with(U"+33") && raw.size() == 12)
        local = U"0" + raw.substr(3);
    else if (raw.starts_with(U'0') && raw.size() == 10)
        local = raw;
    else
        return std::nullopt;

    // A '+' inside the number would leave fewer than ten digits in the display form.
    if (local.find(U'+') != std::u32string::npos)
        return std::nullopt;
    // "+33 0…" would give "00…", the international prefix rather than a French number,
    // which no longer reads as a number once stored and read back.
    if (QChar::digitValue(local[1]) == 0)
        return std::nullopt;
    if (QSet<char32_t>(local.begin(), local.end()).size() <= 2)
        return std::nullopt;
    if (local == U"0123456789" || local == U"0987654321")
        return std::nullopt;

    QStringList groups;
    for (std::size_t i = 0; i < local.size(); i += 2)
        groups.append(QString::fromUcs4(local.data() + i, 2));
    return groups.join(QLatin1Char(' '));
}

QStringList ContactFinder::extract_emails_from_text(const QString &text)
{
    static const QString edge_punctuation = QStringLiteral(".,;:()[]<>");
    static const QStringList skipped_parts = {
        QStringLiteral("example.com"), QStringLiteral(".png"), QStringLiteral(".webp"),
        QStringLiteral(".avif"),       QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
        QStringLiteral("2x."),         QStringLiteral("3x."),
    };
    static const QStringList skipped_prefixes = {
        QStringLiteral("noreply@"),
        QStringLiteral("no-reply@"),
        QStringLiteral("donotreply@"),
    };

    QSet<QString> emails;
    QRegularExpressionMatchIterator matches = EMAIL_RE.globalMatch(text);
    while (matches.hasNext()) {
        const QString match = matches.next().captured(0);
        qsizetype begin = 0;
        qsizetype end = match.size();
        while (begin < end && edge_punctuation.contains(match[begin]))
            ++begin;
        while (end > begin && edge_punctuation.contains(match[end - 1]))
            --end;
        const QString email = match.mid(begin, end - begin).toLower();
        if (email.size() > EMAIL_MAX_LENGTH || contains_any(email, skipped_parts))
            continue;
        if (std::any_of(skipped_prefixes.begin(), skipped_prefixes.end(),
                        [&](const QString &prefix) { return email.startsWith(prefix); }))
            continue;
        emails.insert(email);
    }
    return sorted(emails);
}

QStringList ContactFinder::extract_phones_from_text(const QString &text)
{
    QSet<QString> phones;
    QRegularExpressionMatchIterator matches = PHONE_CANDIDATE_RE.globalMatch(text);
    while (matches.hasNext()) {
        if (const auto phone = normalize_phone(matches.next().captured(0)))
            phones.insert(*phone);
    }
    return sorted(phones);
}

QStringList ContactFinder::extract_addresses_from_text(const QString &text)
{
    return addresses_in_document_text(HtmlDocument(text).text());
}

QString ContactFinder::domain_from_url(const QString &url)
{
    return contact_domain_from_url(url);
}

bool ContactFinder::is_search_engine_url(const QString &url)
{
    return SearchEngines::is_search_engine_url(url);
}

QString ContactFinder::base_url(const QString &url)
{
    const UrlHead head = split_typed_url_head(url);
    const QString scheme = head.scheme.isEmpty() ? QStringLiteral("https") : head.scheme;
    return scheme + QLatin1String("://") + head.netloc;
}

QStringList ContactFinder::candidate_pages(const QString &url)
{
    const QString base = base_url(url);
    QStringList pages;
    for (const QString &path : CANDIDATE_PATHS)
        pages.append(base + path);
    return pages;
}

// A result page as read: its outcome and the organic links to crawl (none unless the
// outcome is Results).
struct ContactFinder::ResultPage
{
    ResultPageOutcome outcome;
    QList<OrganicResult> results;

    QStringList links() const
    {
        QStringList urls;
        for (const OrganicResult &result : results)
            urls.append(result.url);
        return urls;
    }
};

ContactFinder::ResultPage ContactFinder::read_result_page(const QString &url,
                                                          const std::atomic_bool &cancelled) const
{
    HttpResponse response;
    try {
        response = m_http->get(url, m_headers, m_timeout, cancelled);
    } catch (const HttpError &error) {
        return {ResultPageOutcome::unreachable(error.kind()), {}};
    } catch (const std::exception &) {
        return {ResultPageOutcome::unreachable(HttpFailure::Other), {}};
    }
    const HtmlDocument document(response.body, true);
    QList<OrganicResult> results;
    if (response.status < 400)
        results = ResultPageLinks::organic_results(document.anchors());
    const ResultPageOutcome outcome = ResultPageOutcome::of(
        {response.final_url.isEmpty() ? url : response.final_url, response.status,
         response.retry_after, document.structure(), static_cast<int>(results.size())});
    if (outcome.kind() != ResultPageOutcome::Kind::Results)
        results.clear();
    return {outcome, results};
}

QStringList ContactFinder::find_direct_links_on_search_page(const QString &url) const
{
    static const std::atomic_bool never {false};
    return read_result_page(SearchEngines::fetched_form(url), never).links();
}

ContactScanResult ContactFinder::find(const QString &url) const
{
    static const std::atomic_bool never {false};
    return find(url, never);
}

ContactScanResult ContactFinder::find(const QString &url, const std::atomic_bool &cancelled) const
{
    CrawlSession session;
    return find(url, cancelled, session);
}

ContactScanResult ContactFinder::find(const QString &url, const std::atomic_bool &cancelled,
                                      CrawlSession &session) const
{
    return crawl(url, 0, cancelled, session);
}

// What one site's crawl carries from page to page. Once a skip is set, every remaining page
// gets it instead of a GET: an error line ending (" -> {message}") or a status line ending
// (" [429]").
struct ContactFinder::SiteCrawl
{
    QString skip_error;
    QString skip_status;
    WaitClock::Clock::duration waited {};
};

ContactScanResult ContactFinder::crawl(const QString &url, int result_page_depth,
                                       const std::atomic_bool &cancelled,
                                       CrawlSession &session) const
{
    const QString domain = without_format_characters(domain_from_url(url));
    if (const ApiSource *source = session.source_of(url))
        return crawl_source_page(*source, url, domain, result_page_depth, cancelled, session);
    if (SearchEngines::is_search_engine_domain(domain))
        return crawl_result_page(url, domain, result_page_depth, cancelled, session);
    return session.site_result(base_url(url), domain, cancelled, [&] {
        SiteCrawl state;
        return crawl_site(url, domain, cancelled, session, state);
    });
}

ContactFinder::LinkCrawl ContactFinder::crawl_link(const QString &url, int result_page_depth,
                                                   const std::atomic_bool &cancelled,
                                                   CrawlSession &session) const
{
    const QString domain = without_format_characters(domain_from_url(url));
    if (SearchEngines::is_search_engine_domain(domain) || is_candidate_page(url))
        return {{}, crawl(url, result_page_depth, cancelled, session)};
    // The page and the site's crawl that follows it share the site's state: a dead site
    // gets no candidate page request, and its wait counts against one budget.
    SiteCrawl state;
    LinkCrawl link;
    link.page = session.page_result(url, domain, cancelled, [&] {
        return crawl_linked_page(url, domain, cancelled, session, state);
    });
    if (cancelled)
        return link;
    link.site = session.site_result(base_url(url), domain, cancelled, [&] {
        return crawl_site(url, domain, cancelled, session, state);
    });
    return link;
}

ContactScanResult ContactFinder::crawl_result_page(const QString &url, const QString &domain,
                                                   int result_page_depth,
                                                   const std::atomic_bool &cancelled,
                                                   CrawlSession &session) const
{
    ContactScanResult result;
    result.domain = domain;
    const int engine = *SearchEngines::index_of_domain(domain);
    const QString fetched = SearchEngines::fetched_form(url);
    const QString host = QUrl(fetched).host().toLower();

    CrawlSession::RequestTurn turn = session.begin_request(engine, host, cancelled);
    if (!granted(turn, engine, session, result))
        return result;
    const ResultPage page = read_result_page(fetched, cancelled);
    turn.end(page.outcome);
    session.note_page(page.outcome.is_read());

    result.engine_page = ResultPageVisit {engine, true, page.outcome};
    result.pages_checked.append(ENGINE_PAGE_LINE.arg(url));
    follow_links(engine, page.results, result_page_depth, cancelled, session, result);
    return result;
}

void ContactFinder::follow_links(int engine, const QList<OrganicResult> &results,
                                 int result_page_depth, const std::atomic_bool &cancelled,
                                 CrawlSession &session, ContactScanResult &result) const
{
    if (results.isEmpty()) {
        result.pages_checked.append(NO_DIRECT_LINK_LINE);
        return;
    }

    const QString engine_name = CrawlSession::tally_name(engine);
    ContactSets sets;
    for (const OrganicResult &organic : results) {
        const QString &link = organic.url;
        if (cancelled)
            break;
        if (result_page_depth >= MAX_NESTED_RESULT_PAGES && is_search_engine_url(link))
            continue;
        session.note_link_followed(engine);
        const QString link_domain = without_format_characters(domain_from_url(link));
        if (!SearchEngines::is_search_engine_domain(link_domain))
            result.found_pages.append(
                {link, link_domain, organic.title, organic.snippet, engine_name, {}, {}});
        const LinkCrawl linked = crawl_link(link, result_page_depth + 1, cancelled, session);
        if (session.term() && !linked.page.pages_read.contains(link)
            && !linked.site.pages_read.contains(link)) {
            if (std::optional<FoundEvidence> seen
                = extract_evidence(*session.term(), organic, link_domain, engine_name))
                result.evidence.append(std::move(*seen));
        }
        add_link(linked.page, linked.site, result, sets);
    }
    result.found = sorted(sets.emails);
    result.phones = sorted(sets.phones);
    result.addresses = sorted(sets.addresses).mid(0, MAX_ADDRESSES);
}

namespace {

ResultPageOutcome outcome_of(const ApiAnswer &answer, int links)
{
    using Kind = ResultPageOutcome::Kind;
    switch (answer.kind) {
    case ApiAnswer::Kind::Results:
        return ResultPageOutcome::of_source(links > 0 ? Kind::Results : Kind::Empty, answer.status,
                                            links, {});
    case ApiAnswer::Kind::Empty:
        return ResultPageOutcome::of_source(Kind::Empty, answer.status, 0, {});
    case ApiAnswer::Kind::KeyRefused:
    case ApiAnswer::Kind::NoJson:
        return ResultPageOutcome::of_source(Kind::Refused, answer.status, 0, answer.reason);
    case ApiAnswer::Kind::QuotaExhausted:
    case ApiAnswer::Kind::RateLimited:
        return ResultPageOutcome::of_source(Kind::RateLimited, answer.status, 0, answer.reason);
    case ApiAnswer::Kind::Unreachable:
        return ResultPageOutcome::of_source(Kind::Unreachable, 0, 0, answer.reason);
    case ApiAnswer::Kind::Unreadable:
    case ApiAnswer::Kind::Redirected:
    case ApiAnswer::Kind::Error:
        break;
    }
    return ResultPageOutcome::of_source(Kind::Error, answer.status, 0, answer.reason);
}

} // namespace

ContactScanResult ContactFinder::crawl_source_page(const ApiSource &source, const QString &url,
                                                   const QString &domain, int result_page_depth,
                                                   const std::atomic_bool &cancelled,
                                                   CrawlSession &session) const
{
    ContactScanResult result;
    result.domain = domain;
    const int engine = CrawlSession::source_index(source.id());
    const QString host = QUrl(source.request(url).url).host().toLower();
    const std::chrono::seconds budget(API_WAIT_MAX_S);
    ApiAnswer answer;
    for (bool retried = false;; retried = true) {
        CrawlSession::RequestTurn turn = session.begin_request(engine, host, cancelled);
        if (!granted(turn, engine, session, result))
            return result;
        answer = source.ask(*m_http, url, m_headers, m_timeout, cancelled);
        if (answer.kind == ApiAnswer::Kind::RateLimited && !retried && answer.wait
            && *answer.wait <= budget && !cancelled) {
            turn.retry_after(*answer.wait);
            continue;
        }
        QList<OrganicResult> links;
        if (answer.kind == ApiAnswer::Kind::Results) {
            QList<PageAnchor> anchors;
            for (const ApiResult &found : answer.results)
                anchors.append({found.url, found.title, found.snippet});
            links = ResultPageLinks::organic_results(anchors);
        }
        const ResultPageOutcome outcome = outcome_of(answer, static_cast<int>(links.size()));
        if (answer.wait && *answer.wait <= budget)
            session.hold_host(host, *answer.wait);
        turn.end(outcome, answer.remaining);
        session.note_page(outcome.is_read());
        result.engine_page = ResultPageVisit {engine, true, outcome};
        result.pages_checked.append(ENGINE_PAGE_LINE.arg(url));
        follow_links(engine, links, result_page_depth, cancelled, session, result);
        return result;
    }
}

ContactScanResult ContactFinder::find_linked(const QString &url, const std::atomic_bool &cancelled,
                                             CrawlSession &session) const
{
    ContactScanResult result;
    result.domain = without_format_characters(domain_from_url(url));
    ContactSets sets;
    const LinkCrawl linked = crawl_link(url, 1, cancelled, session);
    add_link(linked.page, linked.site, result, sets);
    result.found = sorted(sets.emails);
    result.phones = sorted(sets.phones);
    result.addresses = sorted(sets.addresses).mid(0, MAX_ADDRESSES);
    return result;
}

void ContactFinder::read_page(const QString &page, const QString &domain,
                              const std::atomic_bool &cancelled, CrawlSession &session,
                              SiteCrawl &state, ContactScanResult &result,
                              const std::function<void(const QString &body)> &analyse) const
{
    const WaitClock::Clock::duration budget
        = std::chrono::seconds(m_timeout) * SITE_BUDGET_PAGE_TIMEOUTS;
    if (state.skip_error.isEmpty() && state.skip_status.isEmpty() && state.waited > budget) {
        state.skip_error = SLOW_SITE_SKIP;
        result.notices.append(SLOW_SITE_LINE.arg(domain).arg(
            std::chrono::duration_cast<std::chrono::seconds>(state.waited).count()));
    }
    if (!state.skip_error.isEmpty()) {
        result.errors.append(page + state.skip_error);
        return;
    }
    if (!state.skip_status.isEmpty()) {
        result.pages_checked.append(page + state.skip_status);
        return;
    }
    bool read = false;
    try {
        const HttpResponse response = [&] {
            const WaitClock clock {state.waited};
            return m_http->get(page, m_headers, m_timeout, cancelled);
        }();
        const QString status_line
            = QLatin1String(" [") + QString::number(response.status) + QLatin1Char(']');
        result.pages_checked.append(page + status_line);
        if (response.status == 429)
            state.skip_status = status_line;
        if (response.status >= 400) {
            if (session.term() && (response.status == 404 || response.status == 410)) {
                result.pages_gone.append(page);
                if (session.keeps_answer(page) && !response.exchange.is_empty())
                    result.kept_answers.append({page, response.exchange});
            }
            session.note_page(false);
            return;
        }
        const qsizetype evidence_before = result.evidence.size();
        analyse(response.body);
        if (result.evidence.size() > evidence_before)
            result.evidence.last().exchange = response.exchange;
        else if (session.term() && session.keeps_answer(page) && !response.exchange.is_empty())
            result.kept_answers.append({page, response.exchange});
        read = true;
    } catch (const HttpError &error) {
        const QString line = QLatin1String(" -> ") + QString::fromUtf8(error.what());
        result.errors.append(page + line);
        if (is_transport_failure(error.kind()))
            state.skip_error = line;
    } catch (const std::exception &error) {
        result.errors.append(QStringLiteral("%1 -> %2").arg(page, QString::fromUtf8(error.what())));
    }
    session.note_page(read);
}

ContactScanResult ContactFinder::crawl_linked_page(const QString &url, const QString &domain,
                                                   const std::atomic_bool &cancelled,
                                                   CrawlSession &session, SiteCrawl &state) const
{
    ContactScanResult result;
    result.domain = domain;
    if (cancelled)
        return result;
    read_page(url, domain, cancelled, session, state, result, [&](const QString &body) {
        if (session.term())
            match_term(session, url, domain, body, HtmlDocument(body), result);
    });
    return result;
}

ContactScanResult ContactFinder::crawl_site(const QString &url, const QString &domain,
                                            const std::atomic_bool &cancelled,
                                            CrawlSession &session, SiteCrawl &state) const
{
    static const QRegularExpression whole_email
        = compiled(QRegularExpression::anchoredPattern(EMAIL_RE.pattern()));
    static const QStringList skipped_link_parts = {
        QStringLiteral("example.com"),
        QStringLiteral(".png"),
        QStringLiteral(".webp"),
        QStringLiteral(".avif"),
    };

    ContactScanResult result;
    result.domain = domain;
    BoundedContacts contacts;
    for (const QString &page : candidate_pages(url)) {
        if (cancelled)
            break;
        read_page(page, domain, cancelled, session, state, result, [&](const QString &body) {
            ContactSets found;
            unite(found.emails, extract_emails_from_text(body));
            unite(found.phones, extract_phones_from_text(body));
            const HtmlDocument document(body);
            const QString text = document.text();
            unite(found.addresses, addresses_in_document_text(text));

            for (const QString &href : document.hrefs()) {
                const QString lowered = href.toLower();
                if (lowered.startsWith(QLatin1String("mailto:"))) {
                    const QString email = link_value(href).toLower();
                    if (email.size() <= EMAIL_MAX_LENGTH && whole_email.match(email).hasMatch()
                        && !contains_any(email, skipped_link_parts))
                        found.emails.insert(email);
                } else if (lowered.startsWith(QLatin1String("tel:"))) {
                    if (const auto phone = normalize_phone(link_value(href)))
                        found.phones.insert(*phone);
                }
            }
            contacts.add_page(found);
            note_pages(result.pages_of.emails, found.emails, page);
            note_pages(result.pages_of.phones, found.phones, page);
            note_pages(result.pages_of.addresses, found.addresses, page);
            match_term(session, page, domain, body, document, result);
        });
    }
    if (const qsizetype ignored = contacts.ignored())
        result.notices.append(IGNORED_VALUES_LINE.arg(ignored).arg(domain));
    const ContactSets &sets = contacts.kept();
    result.found = sorted(sets.emails);
    result.suggestions = standard_emails(domain);
    result.phones = sorted(sets.phones);
    result.addresses = sorted(sets.addresses).mid(0, MAX_ADDRESSES);
    return result;
}
