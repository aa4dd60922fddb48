/*
 * Runs a watch as a chain of steps driven by signals instead of a loop. An identifier goes from
 * next_identifier() to its scan, to scanned(), through a re-reading when pages are left over, and
 * to identifier_done(), which moves on to the next one. An empty queue leads to verify_requests()
 * and then to finish(). One PageRecheck serves both phases, so m_requests_phase has to be set
 * before the requests' pages are checked for verified() to take the right branch. Failures of the
 * guarded steps are collected in m_errors and the chain goes on.
 */
#include "watch/watch_run.h"

#include "contacts/contact_finder.h"
#include "exposure/evidence_status.h"
#include "exposure/evidence_store.h"
#include "privacy/archive_outcomes.h"
#include "privacy/removal_status.h"
#include "scan/workspace.h"

#include <exception>

namespace {

// A local ContactFinder supplies the headers and the timeout; the HTTP client is the one the scan
// uses too.
PageRecheck::Transport transport_of(const std::shared_ptr<HttpClient> &http,
                                    const Workspace &workspace)
{
    const ContactFinder finder(5, http);
    return {http, finder.headers(), finder.timeout(), workspace.archive(), workspace.timestamps()};
}

} // namespace

WatchRun::WatchRun(Workspace &workspace, std::shared_ptr<HttpClient> http, QObject *parent)
    : QObject(parent),
      m_workspace(workspace),
      m_scan(workspace, http),
      m_recheck(transport_of(http, workspace))
{
    connect(&m_scan, &ScanCommand::finished, this, &WatchRun::scanned);
    const ScanEvents *events = &m_scan.run().session().events();
    // Both kinds of event mark a page as read by the scan, with or without the term on it;
    // scanned() then leaves those pages out of the re-reading.
    connect(events, &ScanEvents::evidence_found, this,
            [this](const FoundEvidence &evidence) { m_read.insert(evidence.url); });
    connect(events, &ScanEvents::pages_without_term, this, [this](const QStringList &urls) {
        for (const QString &url : urls)
            m_read.insert(url);
    });
    connect(&m_recheck, &PageRecheck::verified, this, &WatchRun::verified);
    connect_archive_outcomes(&m_recheck, workspace.db(),
                             [this](const QString &message) { m_workspace.log(message); });
}

// Resets what lasts for a whole run; m_read and m_before are cleared per identifier, and the
// request maps in verify_requests(). An empty list goes straight to the requests.
void WatchRun::start(const QStringList &identifiers, const QDate &since)
{
    m_queue = identifiers;
    m_since = since;
    m_counts = {};
    m_errors.clear();
    m_reappeared.clear();
    m_requests_phase = false;
    next_identifier();
}

// Returns false when the step threw, but what it did before throwing stays: pages gathered up to
// the error are still checked by the callers.
bool WatchRun::noted(const QString &what, const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (const std::exception &error) {
        m_errors.append(QStringLiteral("%1 : %2").arg(what, QString::fromUtf8(error.what())));
    }
    return false;
}

// Later rows replace a page's status until one that shows the term is stored, which then stays.
// Rows reading not showing, showing, not showing thus leave the page as showing.
QHash<QString, QString> WatchRun::statuses(const QString &term) const
{
    QHash<QString, QString> statuses;
    for (const EvidenceRow &row : EvidenceStore(m_workspace.db()).list(term)) {
        // A page with several matches counts once, as showing when one of them does.
        if (!EvidenceStatus::shows_term(statuses.value(row.url)))
            statuses.insert(row.url, row.status);
    }
    return statuses;
}

void WatchRun::next_identifier()
{
    if (m_queue.isEmpty()) {
        verify_requests();
        return;
    }
    m_term = m_queue.takeFirst().trimmed();
    m_read.clear();
    m_before.clear();
    // Without the earlier statuses, known pages would look new in identifier_done(), so this
    // identifier is given up before its scan.
    if (!noted(QStringLiteral("Preuves de « %1 » non lues").arg(m_term),
               [this] { m_before = statuses(m_term); })) {
        next_identifier();
        return;
    }
    m_workspace.log(QStringLiteral("🔔 Surveillance : %1").arg(m_term));
    m_scan.start(m_term);
}

// A scan error is noted without ending the identifier, since the evidence already stored can still
// be re-read.
void WatchRun::scanned(const QString &error)
{
    if (!error.isEmpty())
        m_errors.append(QStringLiteral("Scan de « %1 » : %2").arg(m_term, error));
    // The pages still showing the term that this scan did not read are read again.
    QList<PageRecheck::Page> pages;
    noted(QStringLiteral("Pages de « %1 » non relues").arg(m_term), [&] {
        const QHash<QString, QString> now = statuses(m_term);
        EvidenceStore store(m_workspace.db());
        for (auto page = now.cbegin(); page != now.cend(); ++page) {
            if (!EvidenceStatus::shows_term(page.value()) || m_read.contains(page.key()))
                continue;
            PageRecheck::Page reread = PageRecheck::Page::of(
                page.key(), store.of_url(page.key()), m_workspace.identity().saved_identity());
            reread.archive = true;
            pages.append(reread);
        }
    });
    // identifier_done() is otherwise reached from verified(), which needs at least one checked
    // page.
    if (pages.isEmpty()) {
        identifier_done();
        return;
    }
    m_recheck.check(pages, m_workspace.today());
}

void WatchRun::identifier_done()
{
    noted(QStringLiteral("Changements de « %1 » non comptés").arg(m_term), [this] {
        const QHash<QString, QString> now = statuses(m_term);
        for (auto page = now.cbegin(); page != now.cend(); ++page) {
            if (!EvidenceStatus::shows_term(page.value()))
                continue;
            // A page known before, in whatever state, is not new. One that was not REAPPEARED
            // before and is now joins the set; one that already was adds nothing.
            if (!m_before.contains(page.key()))
                ++m_counts.new_pages;
            else if (page.value() == EvidenceStatus::REAPPEARED
                     && m_before.value(page.key()) != EvidenceStatus::REAPPEARED)
                m_reappeared.insert(page.key());
        }
    });
    next_identifier();
}

void WatchRun::verify_requests()
{
    m_requests_phase = true;
    m_verifying.clear();
    m_request_status.clear();
    QList<PageRecheck::Page> pages;
    noted(QStringLiteral("Demandes non vérifiées"), [&] {
        EvidenceStore store(m_workspace.db());
        for (const RemovalRequestRow &request : m_workspace.tracker().all_requests()) {
            const QString url = request.url.trimmed();
            const bool open = request.status == RemovalStatus::SENT
                || request.status == RemovalStatus::FOLLOWED_UP;
            if (url.isEmpty() || !(open || request.status == RemovalStatus::REMOVED))
                continue;
            // Kept from before the check, so that verified() can tell a removed page shown again
            // from an open request still unanswered.
            m_request_status.insert(request.id, request.status);
            // Requests on the same page share one check: if requests 4 and 9 name one URL, the
            // page is queued once and its entry becomes the list 4, 9.
            if (m_verifying.contains(url)) {
                m_verifying[url].append(request.id);
                continue;
            }
            const QList<EvidenceRow> evidence = store.of_url(url);
            PageRecheck::Page page
                = PageRecheck::Page::of(url, evidence, m_workspace.identity().saved_identity());
            // Nothing to look for: nothing a verification could prove.
            if (page.forms.isEmpty())
                continue;
            page.archive = !evidence.isEmpty();
            m_verifying.insert(url, {request.id});
            pages.append(page);
        }
    });
    if (pages.isEmpty()) {
        finish();
        return;
    }
    m_recheck.check(pages, m_workspace.today());
}

void WatchRun::verified(const RemovalVerification &verification)
{
    if (!m_requests_phase) {
        noted(QStringLiteral("Vérification non enregistrée (%1)").arg(verification.url()),
              [&] { m_workspace.tracker().record_reread(verification); });
        // Pages come back one at a time; the identifier ends with the last, once its result is
        // recorded and statuses() can read it.
        if (m_recheck.is_idle())
            identifier_done();
        return;
    }
    // Taking each page out empties the map, which is what triggers finish(), so the URL reported
    // must equal the trimmed one used as key.
    const QList<qint64> ids = m_verifying.take(verification.url());
    for (const qint64 id : ids) {
        const QString before = m_request_status.value(id);
        noted(QStringLiteral("Vérification de la demande n° %1 non enregistrée").arg(id),
              [&] { m_workspace.tracker().record_verification(id, verification); });
        // Counting goes by the status before and goes on even if recording failed. Removals count
        // per request, so two requests resolved on one page add 2, whereas a removed page shown
        // again enters a set and counts once, even if identifier_done() put it there too.
        if (before == RemovalStatus::REMOVED) {
            if (verification.kind() == RemovalVerification::Kind::StillThere)
                m_reappeared.insert(verification.url());
        } else if (verification.resolves_request()) {
            ++m_counts.removals_verified;
        } else if (verification.kind() == RemovalVerification::Kind::StillThere) {
            ++m_counts.still_shown;
        }
    }
    if (m_verifying.isEmpty())
        finish();
}

void WatchRun::finish()
{
    const QDate today = m_workspace.today();
    // Taken from the set only now, because both phases add to it.
    m_counts.reappeared = static_cast<int>(m_reappeared.size());
    noted(QStringLiteral("Échéances non lues"), [&] {
        m_counts.late_requests = static_cast<int>(
            m_workspace.tracker().deadlines_passed_between(m_since, today).size());
    });
    Q_EMIT finished(m_counts, m_errors);
}
