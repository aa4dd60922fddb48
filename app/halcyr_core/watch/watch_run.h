#pragma once

#include "privacy/page_recheck.h"
#include "privacy/removal_verification.h"
#include "scan/scan_command.h"
#include "watch/watch_counts.h"
#include "web/http_client.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class Workspace;

// One watch over the workspace's data folder: for each watched identifier, its search and
// scan, then its evidence pages still showing it that the scan did not read are read again;
// then every open request's page (and every removed one's) is verified. Everything is stored
// as the window stores it, and what changed is counted. Owner's thread; `finished` once.
class WatchRun : public QObject
{
    Q_OBJECT
public:
    WatchRun(Workspace &workspace, std::shared_ptr<HttpClient> http, QObject *parent = nullptr);

    // Watches `identifiers` one after the other; `since` is the day of the last watch (a
    // null date: none), from which the deadlines passed are counted.
    void start(const QStringList &identifiers, const QDate &since);

Q_SIGNALS:
    // `errors` says what failed on the way (empty: nothing did); what the other steps found
    // is counted all the same.
    void finished(const WatchCounts &counts, const QStringList &errors);

private:
    void next_identifier();
    void scanned(const QString &error);
    void identifier_done();
    void verify_requests();
    void verified(const RemovalVerification &verification);
    void finish();
    // The identifier's evidence, status by page.
    QHash<QString, QString> statuses(const QString &term) const;
    // Runs `step`; a failure is noted under `what` and the watch goes on.
    bool noted(const QString &what, const std::function<void()> &step);

    Workspace &m_workspace;
    ScanCommand m_scan;
    PageRecheck m_recheck;
    QStringList m_queue;
    QDate m_since;
    WatchCounts m_counts;
    QStringList m_errors;
    // The identifier being watched, its evidence before its scan, the pages its scan read.
    QString m_term;
    QHash<QString, QString> m_before;
    QSet<QString> m_read;
    // The pages shown again, counted once.
    QSet<QString> m_reappeared;
    // The requests being verified, by page, and their status before.
    QHash<QString, QList<qint64>> m_verifying;
    QHash<qint64, QString> m_request_status;
    bool m_requests_phase = false;
};
