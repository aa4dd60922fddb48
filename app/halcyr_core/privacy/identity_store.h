#pragma once

#include "config.h"
#include "privacy/user_identity.h"

#include <QObject>
#include <QString>

#include <stdexcept>

// The identity file could not be written.
class IdentityStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Keeps the user's identity in a local INI file. Until an identity is saved, the configured
// first name and e-mail stand in for it (last name and postal address empty). `changed` tells
// every view that shows the identity, or whether one is saved, that a save went through.
class IdentityStore : public QObject
{
    Q_OBJECT

public:
    explicit IdentityStore(const QString &path = IDENTITY_PATH, QObject *parent = nullptr);

    const QString &path() const { return m_path; }
    bool is_saved() const;
    UserIdentity identity() const;
    // Stores the four values as given; throws IdentityStoreError when the file cannot be
    // written.
    void save(const UserIdentity &identity);

Q_SIGNALS:
    // Emitted after every successful save.
    void changed();

private:
    QString m_path;
};
