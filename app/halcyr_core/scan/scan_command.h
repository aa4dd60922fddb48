#pragma once

#include "scan/scan_outcome.h"
#include "scan/scan_run.h"
#include "scan/search_launch.h"
#include "web/http_client.h"

#include <QObject>
#include <QString>

#include <memory>

class Workspace;

// One search and its scan without a window: the search's rows stored, their scan, and the
// steps that store and analyse at its end, as the window runs them. The lines a console
// would show go to the workspace's log outlet. Owner's thread; `finished` once everything
// is stored, or once the search could not start or be stored.
class ScanCommand : public QObject
{
    Q_OBJECT
public:
    ScanCommand(Workspace &workspace, std::shared_ptr<HttpClient> http, QObject *parent = nullptr);

    // Starts the search of `term` and its scan.
    void start(const QString &term);
    ScanRun &run() { return m_run; }
    // Asks the scan to stop: what it found until then is still stored.
    void stop() { m_run.session().stop(); }

Q_SIGNALS:
    // Everything is over; `error` says what failed (empty: nothing did).
    void finished(const QString &error);

private:
    void searched(bool stored);
    void scanned(const ScanOutcome &outcome);
    // What the search and its scan say failed, empty when nothing did.
    QString failure() const;

    Workspace &m_workspace;
    SearchLaunch m_launch;
    ScanRun m_run;
};
