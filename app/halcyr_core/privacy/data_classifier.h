#pragma once

#include <QString>

// Turns a search term into the personal-data lines quoted by the letters and the group
// message: one line per phone number, then one per e-mail address found in the term, or
// a single line with the term itself.
class PersonalDataClassifier
{
public:
    static inline const QString MISSING_DATA_PLACEHOLDER
        = QStringLiteral("[Données personnelles concernées]");

    QString detect(const QString &text) const;
};
