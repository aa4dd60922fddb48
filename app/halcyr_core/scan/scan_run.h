#pragma once

#include "contacts/contact_finder.h"
#include "database/found_page.h"
#include "exposure/found_evidence.h"
#include "intelligence/domain_memory.h"
#include "mailer/email_hygiene.h"
#include "scan/scan_events.h"
#include "scan/scan_outcome.h"
#include "scan/scan_session.h"
#include "scan/slice_scheduler.h"
#include "search/search_result.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>

class Workspace;

// The scan of the last search as the data folder keeps it, with or without a window: the
// session that runs it, what its events store through the workspace's writer, and the steps
// its end stores and analyses with. A front end connects to the session's events for what
// it shows, and composes the end of every scan from its own steps and the run's
// (`on_scan_end`, in the order added). Owner's thread.
class ScanRun : public QObject
{
    Q_OBJECT
public:
    using EndStep = std::function<SliceScheduler::Step()>;

    ScanRun(Workspace &workspace, std::shared_ptr<const ContactFinder> finder,
            QObject *parent = nullptr);

    ScanSession &session() { return *m_session; }
    const ScanSession &session() const { return *m_session; }

    // Starts the scan of `urls` for the last search's term (the pages already showing it
    // keep their answers for the archive); false while the session is busy.
    bool begin(const QStringList &urls);
    // Starts a scan of `links` read elsewhere, which adds to the search's scan: on its own,
    // or (`follow_up`) within the end of the scan that waits for them.
    bool begin_links(const QStringList &links, std::shared_ptr<const ContactFinder> finder,
                     bool follow_up);
    // The scan that runs or ran last is one of links added to the search's.
    bool adds_to_search() const { return m_adds_to_search; }

    // Adds a step to the end of every scan, made afresh for each scan by `make`.
    void on_scan_end(std::function<EndStep()> make);
    // Adds the run's own end steps, those that store and analyse, in their order.
    void add_storing_steps();
    // Records how the scan ended and runs its end steps, one per event-loop turn; a step
    // that fails ends the chain.
    void end(const ScanOutcome &outcome);

    // The line that ends a scan's console.
    static QString end_line(const ScanOutcome &outcome);

    // The end steps the run provides.
    // Waits until the writer has run every write handed to it before the step's first turn;
    // a wait longer than WRITES_NOTICE_MS is said through the workspace.
    EndStep writes_drained_step();
    // Merges the sites the scan found into the domain memory.
    EndStep remember_sites_step();
    // Marks absent the pages the scan read again without the term.
    EndStep mark_absent_step();
    // Stores the scan's delta row of the entity memory.
    EndStep scan_delta_step();
    // Reckons what this scan saw first (only when an earlier search of the term is stored)
    // and says it.
    EndStep scan_news_step();
    // Runs `step`; a failure is said and ends the chain.
    EndStep guarded_step(std::function<void()> step);

    // A page an engine's result page or an API source listed, for `source_url`'s row.
    void on_page_found(const FoundPage &page, const QString &source_url);

    // The end-of-scan merge: the sites of the pages the scan found, each with its pages, and
    // the site rows of the scan list (never a search engine's); a site counts one more scan
    // unless it is in `counted` (its contacts counted it already).
    static void remember_found_sites(DomainMemory &memory, const QList<FoundPage> &pages,
                                     const QList<SearchResult> &results,
                                     const QSet<QString> &counted);

private:
    void connect_events();
    void on_domain_summary(const QString &domain, int pages, int emails, int phones, int addresses);
    void on_email(const QString &email, const QString &url, const QString &domain);
    void on_phone(const QString &phone, const QString &url, const QString &domain);
    void on_address(const QString &address, const QString &url, const QString &domain);
    void on_evidence(const FoundEvidence &evidence);
    void on_answer_kept(const KeptAnswer &answer);
    void on_tally(int read, int requested, int found);
    void tell_writes_pending(quint64 waited);
    // Hands the database calls of one contact to the writer as one operation; once one
    // fails, it is reported under `what` and the calls after it are dropped.
    void store_contact(const QString &what, std::initializer_list<std::function<void()>> calls);
    // The pages of the term's evidence, whose answers the scan keeps for the archive.
    QSet<QString> pages_with_evidence(const QString &term) const;
    // Whether the domain's profile is to count this scan: true the first time only.
    bool count_scan_of(const QString &domain);

    Workspace &m_workspace;
    std::shared_ptr<const ContactFinder> m_finder;
    ScanSession *m_session;
    EmailHygiene m_hygiene;
    QList<std::function<EndStep()>> m_scan_end;
    // The term the running scan matches pages against (empty without one), and the pages
    // it read without finding it.
    QString m_term;
    QStringList m_pages_without_term;
    // The domain profiles this scan has counted already.
    QSet<QString> m_counted;
    bool m_adds_to_search = false;
};
