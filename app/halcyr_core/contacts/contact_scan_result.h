#pragma once

#include <QString>
#include <QStringList>

// What the contact finder gathered for one URL.
struct ContactScanResult
{
    QString domain;
    QStringList found; // e-mail addresses, lower-case, distinct, sorted
    QStringList suggestions; // standard addresses of the domain
    QStringList phones; // display form, distinct, sorted
    QStringList addresses; // distinct, sorted, at most 20
    QStringList pages_checked;
    QStringList errors;

    bool is_empty() const
    {
        return domain.isEmpty() && found.isEmpty() && suggestions.isEmpty() && phones.isEmpty()
            && addresses.isEmpty() && pages_checked.isEmpty() && errors.isEmpty();
    }
};
