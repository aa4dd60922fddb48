#include "exposure/best_recipient.h"

QString best_recipient(const QStringList &collected_emails)
{
    static const QStringList preferred = {QStringLiteral("dpo"),
                                          QStringLiteral("rgpd"),
                                          QStringLiteral("privacy"),
                                          QStringLiteral("donnees"),
                                          QStringLiteral("data-protection"),
                                          QStringLiteral("cnil"),
                                          QStringLiteral("contact")};
    for (const QString &local : preferred) {
        for (const QString &email : collected_emails) {
            const qsizetype at = email.lastIndexOf(QLatin1Char('@'));
            if (at > 0 && email.left(at).compare(local, Qt::CaseInsensitive) == 0)
                return email;
        }
    }
    return collected_emails.value(0);
}
