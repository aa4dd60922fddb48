#include "scan/scan_command.h"

#include "contacts/contact_finder.h"
#include "scan/workspace.h"

#include <QMetaObject>

#include <exception>

ScanCommand::ScanCommand(Workspace &workspace, std::shared_ptr<HttpClient> http, QObject *parent)
    : QObject(parent),
      m_workspace(workspace),
      m_launch(workspace),
      m_run(workspace, std::make_shared<const ContactFinder>(5, std::move(http)))
{
    connect(&m_run.session().events(), &ScanEvents::progress, this,
            [this](const QString &line) { m_workspace.log(line); });
    connect(&m_run.session().events(), &ScanEvents::finished, this, &ScanCommand::scanned);
    m_run.add_storing_steps();
    m_run.on_scan_end([this] {
        return [this] {
            Q_EMIT finished(failure());
            return SliceScheduler::Step::Done;
        };
    });
}

void ScanCommand::start(const QString &term)
{
    QString error;
    try {
        if (!m_launch.begin(term.trimmed())) {
            error = QStringLiteral("aucun identifiant à rechercher");
        } else {
            m_launch.rows();
            m_launch.store(this, [this](bool stored) { searched(stored); });
            return;
        }
    } catch (const std::exception &failure) {
        error = QStringLiteral("Recherche interrompue : %1").arg(QString::fromUtf8(failure.what()));
    }
    // Said once the caller is listening.
    QMetaObject::invokeMethod(
        this, [this, error] { Q_EMIT finished(error); }, Qt::QueuedConnection);
}

void ScanCommand::searched(bool stored)
{
    if (!stored) {
        Q_EMIT finished(QStringLiteral("recherche non enregistrée (%1)")
                            .arg(m_workspace.search().first_write_error));
        return;
    }
    m_workspace.log(QStringLiteral("Début du scan contacts approfondi — sources élargies, "
                                   "progression affichée toutes les 5 secondes maximum."));
    if (!m_run.begin(m_workspace.urls()))
        Q_EMIT finished(QStringLiteral("le scan n'a pas pu démarrer"));
}

void ScanCommand::scanned(const ScanOutcome &outcome)
{
    m_workspace.log(ScanRun::end_line(outcome));
    m_run.end(outcome);
}

QString ScanCommand::failure() const
{
    const SearchState &search = m_workspace.search();
    if (search.last_outcome.kind() == ScanOutcome::Kind::Failed)
        return QStringLiteral("Scan interrompu : %1").arg(search.last_outcome.message());
    if (search.failed_writes > 0)
        return QStringLiteral("%1 enregistrement(s) n'ont pas pu être écrits (%2)")
            .arg(search.failed_writes)
            .arg(search.first_write_error);
    return {};
}
