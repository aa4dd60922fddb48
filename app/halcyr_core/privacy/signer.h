#pragma once

#include "config.h"

#include <QString>

// The person who signs the messages, by default the configured user.
struct Signer
{
    QString first_name = DEFAULT_USER_FIRSTNAME;
    QString email = DEFAULT_USER_EMAIL;
};
