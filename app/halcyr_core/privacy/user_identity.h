#pragma once

#include "config.h"

#include <QString>

// The person on whose behalf the letters are written.
struct UserIdentity
{
    QString first_name;
    QString last_name;
    QString email;
    QString postal_address;

    // The configured first name and e-mail, which stand in until the user saves an identity.
    static UserIdentity defaults() { return {DEFAULT_USER_FIRSTNAME, {}, DEFAULT_USER_EMAIL, {}}; }

    // First and last name, trimmed, separated by one space; empty when both are.
    QString full_name() const
    {
        return (first_name.trimmed() + u' ' + last_name.trimmed()).trimmed();
    }
};
