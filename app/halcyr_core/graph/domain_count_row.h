#pragma once

#include <QString>

// Number of collected values listed under one domain.
struct DomainCountRow
{
    QString domain;
    int emails = 0;
    int phones = 0;
    int addresses = 0;
};
