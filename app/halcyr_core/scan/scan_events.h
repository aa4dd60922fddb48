#pragma once

#include "contacts/kept_answer.h"
#include "database/found_page.h"
#include "exposure/found_evidence.h"
#include "scan/scan_outcome.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// Everything a scan reports, each signal declared here once. The worker emits them on its
// own object, on its thread; the scan session repeats them, one by one and in the same
// order, on an object of its own on the GUI thread, which is the one the window connects to.
// `finished` is always the last one of a scan.
class ScanEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Takes a task that emits one signal again; runs it later, on `context`'s thread.
    using Post = std::function<void(std::function<void()>)>;

    // Connects every signal of this object to `post`: each emission becomes one task that
    // emits the same signal with the same values on `target`. The connections are queued
    // to `context`'s thread, which keeps the emission order, and end with `context`.
    void repeat_on(ScanEvents &target, QObject &context, Post post) const;

Q_SIGNALS:
    void progress(const QString &line);
    void eta(const QString &text);
    void percent(int value);
    void domain_summary(const QString &domain, int pages, int emails, int phones, int addresses);
    void email_found(const QString &email, const QString &url, const QString &domain);
    void phone_found(const QString &phone, const QString &url, const QString &domain);
    void address_found(const QString &address, const QString &url, const QString &domain);
    // A page that shows the search term, the first time the scan finds it: in its
    // source's block, after the engine line and before the contact signals.
    void evidence_found(const FoundEvidence &evidence);
    // An organic result of the result page `source_url` (a page the scan went to read),
    // in its source's block before the contact signals; once per URL and scan.
    void page_found(const FoundPage &page, const QString &source_url);
    // With a search term, right before `scan_tally`: the pages the scan read (status below
    // 400) that did not show it, then those that answered 404 or 410, each once.
    void pages_without_term(const QStringList &urls);
    // A page given as having shown the term before (EmailScanWorker::set_pages_with_evidence)
    // that no longer shows it or is gone, the first time the scan reads it.
    void answer_kept(const KeptAnswer &answer);
    // One row of the engine table, each time its figures change: `index` in engine order
    // (SearchEngines: 0 Google ... 9 WebCrawler, 10 Yandex), result-page GETs sent, result
    // pages read, organic links followed, and the short word of the last outcome ("OK",
    // "CAPTCHA", "HTTP 429", ...) or "suspendu". Only engines the scan involved get rows.
    void engine_updated(int index, const QString &engine, int requests, int pages_read,
                        int links_followed, const QString &state);
    // What the scan could read, right before `finished` (not for an empty URL list):
    // `pages_requested` counts every GET attempted (result pages and site pages),
    // `pages_read` those whose page was analysed (a site page answering below 400, a
    // result page whose answer was read), `contacts_found` the distinct e-mails, phones and
    // addresses reported (a value reported by several sources counts once).
    void scan_tally(int pages_read, int pages_requested, int contacts_found);
    // The end of the scan, with the number of e-mails reported.
    void finished(const ScanOutcome &outcome, int emails);
};
