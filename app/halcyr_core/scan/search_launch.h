#pragma once

#include "search/core_search.h"
#include "search/public_search_engine.h"
#include "search/search_result.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class Workspace;

// The search of a term as the data folder keeps it: the last search's state started afresh,
// its rows (the engines' query pages and the API sources' rows, as the source choices say)
// and their storing through the writer. Owner's thread.
class SearchLaunch
{
public:
    explicit SearchLaunch(Workspace &workspace) : m_workspace(workspace) { }

    // Starts the search of `term` in the last search's state; false for an empty term.
    bool begin(const QString &term);
    // The rows of the search begun, now the current results, each said on a line.
    QList<SearchResult> rows();
    // Hands the search and its rows to the writer, in this order; `stored` then says on
    // `context`'s thread whether the search itself was stored (the writer says why not).
    // The collected contacts are read first: the scan keeps them up to date from here on.
    void store(QObject *context, std::function<void(bool)> stored);

private:
    Workspace &m_workspace;
    PublicSearchEngine m_engine;
    CoreSearch m_core_search;
};
