#pragma once

#include "archive/archived_record.h"
#include "archive/timestamp_choice.h"
#include "archive/warc_writer.h"
#include "exposure/term_forms.h"
#include "privacy/removal_verification.h"
#include "web/http_client.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

// Reads pages again off the GUI thread and tells, for each, what it shows now
// (RemovalVerification). Pages are queued by `check`, any number of times; each queued page
// gives exactly one `verified` signal, on the owner's thread.
//
// - Pacing: one request in flight per host (the same host for every run queued); the pages
//   of one host are read in the order they were queued, and so reported in that order.
//   Pages of different hosts are read in parallel, up to SCAN_POOL_THREADS hosts at once,
//   and reported as they are read.
// - A page that seems gone or removed is read a second time, at once, with BROWSER_HEADERS,
//   and counts so only when that read says the same (RemovalVerification::confirmed_by).
// - A host that fails at the transport level (name not resolved, connection refused or
//   reset, TLS failure, time-out) or answers 429 is not asked for its other pages queued
//   with it: each of them gets the same outcome.
// - Destruction raises the client's cancel flag and waits for the GETs in flight to end
//   (within about CurlHttpClient::CANCEL_POLL_MS); nothing is reported afterwards.
class PageRecheck : public QObject
{
    Q_OBJECT

public:
    // How the GETs go out: the scan's client (and so its address policy), headers and
    // time-out. Without a client, a CurlHttpClient is used.
    struct Transport
    {
        std::shared_ptr<HttpClient> http;
        HttpHeaders headers;
        int timeout_seconds = 5;
        // Where the pages marked `archive` go as they are read; none: nothing is archived.
        std::shared_ptr<WarcWriter> archive {};
        // The service that dates each record archived, when one is chosen.
        std::shared_ptr<const TimestampChoice> timestamps {};
    };

    // A page to read, the forms to look for on it (RemovalVerification::forms_for) and its
    // text length when its evidence was found (0 when unknown); a readable page counts as
    // removed when none of them is on it, so none at all proves nothing.
    struct Page
    {
        QString url;
        QList<TermForms> forms;
        qsizetype text_length = 0;

        // The page of `url` with the forms and the longest text length of its evidence, or
        // the identity's forms when it has none.
        static Page of(const QString &url, const QList<EvidenceRow> &evidence,
                       const UserIdentity &identity);
        // A page that gave evidence: its answer (a page read, or a 404/410) is archived, on
        // the pool's thread, before its verification is reported.
        bool archive = false;
    };

    // The headers of the second read of a page that seems gone or removed: those of a
    // common desktop browser.
    static const HttpHeaders BROWSER_HEADERS;

    explicit PageRecheck(Transport transport, QObject *parent = nullptr);
    ~PageRecheck() override;

    // Queues the pages; `today` dates their verifications.
    void check(const QList<Page> &pages, const QDate &today);
    // Whether `url` is queued or being read.
    bool is_checking(const QString &url) const;
    // Whether nothing is queued or being read.
    bool is_idle() const { return m_unreported_urls.isEmpty(); }

Q_SIGNALS:
    // A page marked `archive` was archived (with its timestamp, or why it has none, when a
    // service is chosen), or could not be; just before its `verified`.
    void archived(const QString &url, const ArchivedRecord &record);
    void archive_failed(const QString &url, const QString &reason);
    // One page's outcome.
    void verified(const RemovalVerification &verification);
    // The last queued page has been reported.
    void idle();

private:
    struct Run
    {
        QString host;
        QList<Page> pages;
        QDate today;
    };
    class RunTask;

    // From a pool thread: runs `call` on this object's thread.
    void post(std::function<void()> call);
    bool event(QEvent *event) override;
    void start_runs();
    void read_run(const Run &run);
    void archive(const QString &url, const HttpResponse &response);
    void report(const RemovalVerification &verification);
    void end_run(const QString &host);

    Transport m_transport;
    // The runs not started, their host being busy, in queue order: the pages of one host
    // within one `check`.
    QList<Run> m_waiting;
    QSet<QString> m_busy_hosts;
    // Every page queued and not yet reported, once per time it was queued.
    QStringList m_unreported_urls;
    std::atomic_bool m_cancel {false};
    // Last member, so destroyed first: its threads never outlive what they read.
    QThreadPool m_pool;
};
