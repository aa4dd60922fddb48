#pragma once

#include <QString>

// The fraud-risk rating of one e-mail address, phone number or domain. It states a risk
// level and its reasons, never that the contact is fraudulent.
struct FraudVerdict
{
    QString type; // "email", "phone" or "domain"
    QString value; // the value as rated, after normalisation
    int score = 0; // 0 to 100
    QString level; // "RISQUE ÉLEVÉ", "RISQUE MOYEN", "À VÉRIFIER" or "RAS"
    QString reasons;
};
