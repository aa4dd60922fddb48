#include "privacy/data_classifier.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QRegularExpression
    PHONE_RE(QStringLiteral(
                 R"((?:(?:\+|00)33[\s.\-]?[1-9](?:[\s.\-]?\d{2}){4}|0[1-9](?:[\s.\-]?\d{2}){4}))"),
             QRegularExpression::UseUnicodePropertiesOption);
const QRegularExpression
    EMAIL_RE(QStringLiteral(R"([A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,})"));

} // namespace

QString PersonalDataClassifier::detect(const QString &text) const
{
    const QString term = text.trimmed();
    if (term.isEmpty())
        return MISSING_DATA_PLACEHOLDER;

    QStringList lines;
    for (const QRegularExpressionMatch &match : PHONE_RE.globalMatch(term))
        lines << QStringLiteral("- Numéro de téléphone : ") + match.captured();
    for (const QRegularExpressionMatch &match : EMAIL_RE.globalMatch(term))
        lines << QStringLiteral("- Adresse email : ") + match.captured();
    if (lines.isEmpty())
        lines << QStringLiteral("- Information recherchée : ") + term;
    return lines.join(u'\n');
}
