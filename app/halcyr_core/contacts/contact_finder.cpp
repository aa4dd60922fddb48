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

// Adds what a result page's link gave (the linked page, then its site's crawl) to the
// page's result and its contact sets.
void add_link(const ContactScanResult &page, const ContactScanResult &site,
              ContactScanResult &result, ContactSets &sets)
{
    unite(sets.emails, site.found);
    unite(sets.phones, site.phones);
    unite(sets.addresses, site.addresses);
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
    }
}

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

// A page read, matched against the session's term when it has one.
void match_term(const CrawlSession &session, const QString &page, const QString &domain,
                const QString &body, const QString &text, ContactScanResult &result)
{
    const TermForms *term = session.term();
    if (!term)
        return;
    result.pages_read.append(page);
    const QString title = HtmlDocument(title_markup(body)).text();
    if (std::optional<FoundEvidence> evidence = page_evidence(*term, page, domain, text, title))
        result.evidence.append(std::move(*evidence));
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
    QStringList links;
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
    QStringList links;
    if (response.status < 400)
        links = ResultPageLinks::organic_links(document.hrefs());
    const ResultPageOutcome outcome = ResultPageOutcome::of(
        {response.final_url.isEmpty() ? url : response.final_url, response.status,
         response.retry_after, document.structure(), static_cast<int>(links.size())});
    if (outcome.kind() != ResultPageOutcome::Kind::Results)
        links.clear();
    return {outcome, links};
}

QStringList ContactFinder::find_direct_links_on_search_page(const QString &url) const
{
    static const std::atomic_bool never {false};
    return read_result_page(SearchEngines::fetched_form(url), never).links;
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
    switch (turn.kind()) {
    case CrawlSession::Turn::Cancelled:
        return result;
    case CrawlSession::Turn::Suspended:
        result.engine_page = ResultPageVisit {engine, false, *session.suspension(engine)};
        return result;
    case CrawlSession::Turn::Granted:
        break;
    }
    const ResultPage page = read_result_page(fetched, cancelled);
    turn.end(page.outcome);
    session.note_page(page.outcome.is_read());

    result.engine_page = ResultPageVisit {engine, true, page.outcome};
    result.pages_checked.append(ENGINE_PAGE_LINE.arg(url));
    if (page.links.isEmpty()) {
        result.pages_checked.append(NO_DIRECT_LINK_LINE);
        return result;
    }

    ContactSets sets;
    for (const QString &link : page.links) {
        if (cancelled)
            break;
        if (result_page_depth >= MAX_NESTED_RESULT_PAGES && is_search_engine_url(link))
            continue;
        session.note_link_followed(engine);
        const LinkCrawl linked = crawl_link(link, result_page_depth + 1, cancelled, session);
        add_link(linked.page, linked.site, result, sets);
    }
    result.found = sorted(sets.emails);
    result.phones = sorted(sets.phones);
    result.addresses = sorted(sets.addresses).mid(0, MAX_ADDRESSES);
    return result;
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
            if (session.term() && (response.status == 404 || response.status == 410))
                result.pages_gone.append(page);
            session.note_page(false);
            return;
        }
        analyse(response.body);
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
            match_term(session, url, domain, body, HtmlDocument(body).text(), result);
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
            match_term(session, page, domain, body, text, result);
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
