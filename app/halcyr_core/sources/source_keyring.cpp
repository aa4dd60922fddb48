#include "sources/source_keyring.h"

#include <qt6keychain/keychain.h>

namespace {

SourceKeyring::Outcome outcome_of(const QKeychain::Job &job)
{
    using Kind = SourceKeyring::Outcome::Kind;
    SourceKeyring::Outcome outcome;
    switch (job.error()) {
    case QKeychain::NoError:
        outcome.kind = Kind::Done;
        break;
    case QKeychain::EntryNotFound:
        outcome.kind = Kind::NotFound;
        break;
    default:
        outcome.kind = Kind::Unavailable;
        outcome.error = job.errorString();
        break;
    }
    return outcome;
}

// Starts `job`, which deletes itself once finished. The job is not parented to the
// keyring: a store's callback may still reach it after the keyring is gone.
void start(SourceKeyring &keyring, QKeychain::Job *job, ApiSource::Id id, SourceKeyring::Done done)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(ApiSource::name_of(id));
    QObject::connect(job, &QKeychain::Job::finished, &keyring,
                     [done = std::move(done)](QKeychain::Job *finished) {
                         SourceKeyring::Outcome outcome = outcome_of(*finished);
                         if (const auto *read
                             = qobject_cast<QKeychain::ReadPasswordJob *>(finished);
                             read && outcome.kind == SourceKeyring::Outcome::Kind::Done)
                             outcome.key = read->textData();
                         done(outcome);
                     });
    job->start();
}

} // namespace

SourceKeyring::SourceKeyring(QString service, QObject *parent)
    : QObject(parent), m_service(std::move(service))
{
}

void SourceKeyring::read(ApiSource::Id id, Done done)
{
    start(*this, new QKeychain::ReadPasswordJob(m_service), id, std::move(done));
}

void SourceKeyring::store(ApiSource::Id id, const QString &key, Done done)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setTextData(key);
    start(*this, job, id, std::move(done));
}

void SourceKeyring::remove(ApiSource::Id id, Done done)
{
    start(*this, new QKeychain::DeletePasswordJob(m_service), id, std::move(done));
}
