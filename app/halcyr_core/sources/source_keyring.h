#pragma once

#include "sources/api_source.h"

#include <QObject>
#include <QString>

#include <functional>

// The API keys in the system's credential store (the Secret Service on Linux, the Credential
// Manager on Windows), one entry per source under `service`, named after the source
// ("Brave Search"). Every operation starts one job and returns at once; `done` is called
// later on this object's thread, never after this object is destroyed. Nothing is ever
// written elsewhere: without a credential store, an operation ends Unavailable.
class SourceKeyring : public QObject
{
    Q_OBJECT

public:
    struct Outcome
    {
        enum class Kind {
            Done,
            NotFound, // reading or removing a key the store does not hold
            Unavailable, // no credential store, or it refused the operation
        };
        Kind kind = Kind::Unavailable;
        QString key; // the key read, for a read that is Done
        QString error; // the store's own words, for Unavailable
    };
    using Done = std::function<void(const Outcome &)>;

    explicit SourceKeyring(QString service, QObject *parent = nullptr);

    void read(ApiSource::Id id, Done done);
    void store(ApiSource::Id id, const QString &key, Done done);
    void remove(ApiSource::Id id, Done done);

    const QString &service() const { return m_service; }

private:
    QString m_service;
};
