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

// Keeps the user's identity in a local INI file, as the person gave it: a field left empty
// stays empty. Where letters need a first name or an e-mail that is missing, the configured
// ones stand in for it. `changed` tells every view that shows the identity, or whether one is
// saved, that a save went through.
class IdentityStore : public QObject
{
    Q_OBJECT

public:
    explicit IdentityStore(const QString &path = IDENTITY_PATH, QObject *parent = nullptr);

    const QString &path() const { return m_path; }
    bool is_saved() const;
    // The person's own values, as saved; all empty until a first save. What is looked for on
    // the web is taken from these, never from the stand-ins.
    UserIdentity saved_identity() const;
    // What letters are signed with: the saved values, the configured first name and e-mail
    // standing in for a missing one.
    UserIdentity identity() const;
    // A first name and an e-mail of the person's own are saved.
    bool is_complete() const;
    // Stores the four values as given; throws IdentityStoreError when the file cannot be
    // written.
    void save(const UserIdentity &identity);

Q_SIGNALS:
    // Emitted after every successful save.
    void changed();

private:
    QString m_path;
};
