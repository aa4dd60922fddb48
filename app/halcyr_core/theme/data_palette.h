#pragma once

#include <QColor>

// The colour of each kind of data the exposure chart and the propagation map draw, so that
// e-mails, phones and addresses look the same in both.
class DataPalette
{
public:
    DataPalette() = delete;

    enum class Kind { Term, Domain, Email, Phone, Address, HighPriority };

    static QColor colour_of(Kind kind);
};
