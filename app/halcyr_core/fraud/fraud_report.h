#pragma once

#include <QString>

// One row of the local base of reported items, as listed.
struct FraudReport
{
    QString entity_type;
    QString entity_value;
    QString risk_level;
    QString source;
    QString notes;
    QString created_at;
};

// What the base says about a value that is reported.
struct ReportedStatus
{
    QString risk_level;
    QString source;
    QString notes;
};
