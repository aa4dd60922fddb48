#include "mailer/email_hygiene.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QRegularExpression
    EMAIL_RE(QStringLiteral(R"(^[A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,}$)"));

const QStringList REFUSED_FOUND_LOCAL_PARTS
    = {QStringLiteral("noreply"), QStringLiteral("donotreply"), QStringLiteral("no-reply")};
const QStringList ACCEPTED_OTHER_LOCAL_PARTS
    = {QStringLiteral("dpo"), QStringLiteral("rgpd"), QStringLiteral("legal"),
       QStringLiteral("contact"), QStringLiteral("privacy")};

} // namespace

bool EmailHygiene::is_valid_format(const QString &email) const
{
    return EMAIL_RE.match(email.trimmed()).hasMatch();
}

bool EmailHygiene::safe_for_group_send(const QString &email, const QString &source) const
{
    const QString normalised = email.trimmed().toLower();
    if (!is_valid_format(normalised))
        return false;
    const QString local_part = normalised.left(normalised.indexOf(u'@'));
    if (source == QLatin1String("found"))
        return !REFUSED_FOUND_LOCAL_PARTS.contains(local_part);
    return ACCEPTED_OTHER_LOCAL_PARTS.contains(local_part);
}
