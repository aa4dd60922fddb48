#include "scan/search_launch.h"

#include "scan/workspace.h"

#include <QPointer>

#include <memory>

bool SearchLaunch::begin(const QString &term)
{
    SearchState &state = m_workspace.search();
    state.last_query = term;
    if (term.isEmpty())
        return false;
    state.scan_start = m_workspace.scan_news().mark();
    state.scan_stats.clear();
    state.found_pages.clear();
    state.search_id.reset();
    // Said afresh for this search: why it is not stored, if it is not.
    state.failed_writes = 0;
    state.first_write_error.clear();
    m_workspace.log(QStringLiteral("Recherche lancée : %1").arg(term));
    return true;
}

QList<SearchResult> SearchLaunch::rows()
{
    SearchState &state = m_workspace.search();
    state.sources = m_workspace.api_sources();
    state.current_results = m_core_search.prepare_results(
        m_engine.search(state.last_query, m_workspace.source_choices(), *state.sources));
    for (const SearchResult &result : std::as_const(state.current_results))
        m_workspace.log(QStringLiteral("%1 -> %2").arg(result.title, result.url));
    return state.current_results;
}

void SearchLaunch::store(QObject *context, std::function<void(bool)> stored)
{
    DatabaseWriter &writer = m_workspace.writer();
    DatabaseManager *db = &m_workspace.db();
    // Read now, before the writer starts on the rows, so that the owner's thread does not
    // wait on the writer's lock for them.
    m_workspace.reset_collected();
    m_workspace.collected();
    SearchState &state = m_workspace.search();
    // Written by the first operation, read by the later ones, all on the writer's thread;
    // 0 while the search is not stored.
    auto search_id = std::make_shared<qint64>(0);
    state.search_id = search_id;
    writer.post(
        QStringLiteral("Recherche interrompue, enregistrement impossible"),
        [db, query = state.last_query, search_id] { *search_id = db->create_search(query); },
        [guard = QPointer<QObject>(context), stored = std::move(stored)](bool done) {
            if (guard)
                stored(done);
        });
    for (const SearchResult &result : std::as_const(state.current_results)) {
        writer.post(QStringLiteral("Résultat non enregistré (%1)").arg(result.url),
                    [db, search_id, result] {
                        // The search's own failure was reported once.
                        if (*search_id != 0)
                            db->add_result(*search_id, result.title, result.url, result.snippet,
                                           result.source_type, result.score);
                    });
    }
}
