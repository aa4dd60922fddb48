#pragma once

#include <QString>

// Where a term was found in a page's text (or, with `in_title`, in its title).
struct TermMatch
{
    QString matched_text; // the form as written, white-space runs collapsed to one space
    qsizetype position = 0; // of the first character, in the text searched
    qsizetype length = 0; // in that text, before the collapse
    bool in_title = false;
};
