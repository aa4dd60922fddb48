#include "privacy/identity_store.h"

#include "location/private_files.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString FIRST_NAME = QStringLiteral("identity/first_name");
const QString LAST_NAME = QStringLiteral("identity/last_name");
const QString EMAIL = QStringLiteral("identity/email");
const QString POSTAL_ADDRESS = QStringLiteral("identity/postal_address");

} // namespace

IdentityStore::IdentityStore(const QString &path, QObject *parent) : QObject(parent), m_path(path)
{
}

bool IdentityStore::is_saved() const
{
    return QSettings(m_path, QSettings::IniFormat).contains(FIRST_NAME);
}

UserIdentity IdentityStore::saved_identity() const
{
    const QSettings settings(m_path, QSettings::IniFormat);
    return {settings.value(FIRST_NAME).toString(), settings.value(LAST_NAME).toString(),
            settings.value(EMAIL).toString(), settings.value(POSTAL_ADDRESS).toString()};
}

UserIdentity IdentityStore::identity() const
{
    UserIdentity identity = saved_identity();
    const UserIdentity defaults = UserIdentity::defaults();
    if (identity.first_name.trimmed().isEmpty())
        identity.first_name = defaults.first_name;
    if (identity.email.trimmed().isEmpty())
        identity.email = defaults.email;
    return identity;
}

bool IdentityStore::is_complete() const
{
    const UserIdentity identity = saved_identity();
    return !identity.first_name.trimmed().isEmpty() && !identity.email.trimmed().isEmpty();
}

void IdentityStore::save(const UserIdentity &identity)
{
    const bool was_saved = is_saved();
    const UserIdentity previous = saved_identity();
    QSettings settings(m_path, QSettings::IniFormat);
    const auto write = [&settings](const UserIdentity &values) {
        settings.setValue(FIRST_NAME, values.first_name);
        settings.setValue(LAST_NAME, values.last_name);
        settings.setValue(EMAIL, values.email);
        settings.setValue(POSTAL_ADDRESS, values.postal_address);
    };
    // A file created private keeps its rights through QSettings' rewrite.
    if (private_files::make_folder(QFileInfo(m_path).absolutePath())
        && private_files::make_file(m_path)) {
        write(identity);
        settings.sync();
        if (settings.status() == QSettings::NoError) {
            Q_EMIT changed();
            return;
        }
        // QSettings keeps unwritten values in a cache shared by every instance on the same
        // file: put the stored ones back so that later reads do not see the failed save.
        if (was_saved)
            write(previous);
        else
            settings.remove(QStringLiteral("identity"));
    }
    throw IdentityStoreError(QStringLiteral("Impossible d'enregistrer l'identité dans %1")
                                 .arg(QDir::toNativeSeparators(m_path))
                                 .toStdString());
}
