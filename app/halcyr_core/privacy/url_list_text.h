#pragma once

#include <QString>
#include <QStringList>

// The listed pages quoted by the group message and the Bloctel report: "- {url}" per line
// for the first URL_LIMIT URLs, or "[URLs listées dans Ombrelis Pro]" when there is none.
class UrlListText
{
public:
    static constexpr qsizetype URL_LIMIT = 50;

    static QString text(const QStringList &urls);
};
