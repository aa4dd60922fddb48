#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// The three lists of collected contacts, each distinct and in code-point order, with the
// labels the collect tab shows for them.
struct CollectedContacts
{
    // E-mail addresses a group message is sent to at most.
    static constexpr qsizetype GROUP_EMAIL_LIMIT = 25;

    QStringList emails;
    QStringList phones;
    QStringList addresses;

    // These lists (the stored ones) united with the values found in this session, the
    // e-mails then cut to the first GROUP_EMAIL_LIMIT.
    CollectedContacts merged_with(const QSet<QString> &session_emails,
                                  const QSet<QString> &session_phones,
                                  const QSet<QString> &session_addresses) const;

    // "Adresses email regroupées : {n} / 25".
    QString email_label() const;
    // "Téléphones collectés : {n}".
    QString phone_label() const;
    // "Adresses postales collectées : {n}".
    QString address_label() const;
};
