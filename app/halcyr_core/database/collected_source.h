#pragma once

#include <QString>

// A collected contact with the page and domain where it was first found.
struct CollectedSource
{
    QString value;
    QString url;
    QString domain;
};
