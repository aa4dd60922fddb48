// The end of a scan in the window (the scan session's finished event) after 10, 100 and
// 1,000 earlier searches.
//
// Each earlier search of a distinct term has left its result URLs in the profiles of the
// ten engine domains, as the end of its scan would have; the seeding goes through the
// domain memory itself, one upsert per domain with all the URLs of those searches, which
// stores the same lists as one upsert per result row. Every earlier search also left its
// snapshot and its delta. The measured search then goes through the window as run_search
// leaves it for the scan (results table filled, rows current), and the scan's end runs on it;
// its time runs until the window shows that the end of the scan is complete, so that steps
// it hands to the event loop count too.
// The window reaches no network: its HTTP client fails every GET at once.
//
// Beside the scan's end, each line gives the share of its result-domain upserts (one upsert
// per row, as the window runs them) and what the same upserts cost through
// DomainMemory::upsert_domains (one transaction, each profile read and written once).
//
// Prints one line per history size, then
// `scan_end: ms_10=<> ms_100=<> ms_1000=<> growth=<ms_1000 / ms_10>` (medians), followed by
// delayed_syncs=<count> under --sync-delay-ms N (syncs N ms slower).
#include "audio/audio_manager.h"
#include "config.h"
#include "support/offline_http_client.h"
#include "sync_delay_vfs.h"
#include "ui/tabs/search_tab.h"
#include "ui/window/main_window.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int MEASURED_SCANS = 3;
const QString SCAN_END_SHOWN = QStringLiteral("Scan terminé — Analyse intelligente actualisée.");

QList<SearchResult> prepared_rows(const QString &term)
{
    return CoreSearch().prepare_results(PublicSearchEngine().search(term));
}

QString earlier_term(int i)
{
    return QStringLiteral("terme%1 ancien").arg(i, 4, 10, QLatin1Char('0'));
}

// Returns the number of URLs stored for the busiest domain.
qsizetype seed_history(int searches)
{
    DatabaseManager db(DB_PATH);
    DomainMemory memory(db);
    EntityMemory entity_memory(db);
    QMap<QString, QStringList> urls_by_domain;
    for (int i = 0; i < searches; ++i) {
        const QString term = earlier_term(i);
        const QList<SearchResult> rows = prepared_rows(term);
        for (const SearchResult &row : rows)
            urls_by_domain[memory.domain_from_url(row.url)].append(row.url);
        memory.save_snapshot(term, rows.size(), 0, 0, 0, 0,
                             QStringLiteral("Indice Ombrelis : 0 %"));
        entity_memory.save_delta(term, 0, 0, 0, 10, QStringLiteral("Snapshot Memory 2.0 : {}"));
    }
    qsizetype busiest = 0;
    for (auto it = urls_by_domain.cbegin(); it != urls_by_domain.cend(); ++it) {
        memory.upsert_domain(it.key(), it.value());
        busiest = std::max(busiest, it.value().size());
    }
    return busiest;
}

// What run_search leaves for the end of the scan: the term, the current rows and the
// results table.
void prepare_search(MainWindow &window, const QString &term)
{
    window.search_tab().show_results(term, prepared_rows(term));
}

double time_row_upserts(DomainMemory &memory, const QList<SearchResult> &rows)
{
    QElapsedTimer clock;
    clock.start();
    for (const SearchResult &row : rows)
        memory.upsert_domain(memory.domain_from_url(row.url), {row.url});
    return clock.nsecsElapsed() / 1e6;
}

double time_batched_upserts(DomainMemory &memory, const QList<SearchResult> &rows)
{
    QElapsedTimer clock;
    clock.start();
    QList<DomainMemory::Upsert> upserts;
    for (const SearchResult &row : rows)
        upserts.append({memory.domain_from_url(row.url), {row.url}, {}, {}, {}});
    memory.upsert_domains(upserts);
    return clock.nsecsElapsed() / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double measure(const QString &base, AudioManager &audio, int searches)
{
    const QString previous = QDir::currentPath();
    QTemporaryDir folder(base + QStringLiteral("/scan_end-XXXXXX"));
    if (!folder.isValid())
        qFatal("cannot create a folder under %s", qPrintable(base));
    QDir::setCurrent(folder.path());

    QList<double> times;
    qsizetype busiest = 0;
    qsizetype rows = 0;
    {
        MainWindow window(&audio, OfflineHttpClient::make());
        window.show();
        QCoreApplication::processEvents();
        QElapsedTimer seeding;
        seeding.start();
        busiest = seed_history(searches);
        const double seed_ms = seeding.nsecsElapsed() / 1e6;

        for (int scan = 0; scan < MEASURED_SCANS; ++scan) {
            prepare_search(window, QStringLiteral("mesure%1 nouvelle").arg(scan));
            rows = window.current_results().size();
            window.statusBar()->clearMessage();
            QElapsedTimer clock;
            clock.start();
            window.findChild<ScanSession *>(QStringLiteral("scan_session"))
                ->events()
                .finished(ScanOutcome::completed(), 0);
            const QDeadlineTimer deadline(120000);
            while (window.statusBar()->currentMessage() != SCAN_END_SHOWN) {
                if (deadline.hasExpired())
                    qFatal("the end of the scan did not complete");
                QCoreApplication::processEvents();
            }
            times.append(clock.nsecsElapsed() / 1e6);
        }
        DatabaseManager db(DB_PATH);
        DomainMemory memory(db);
        const double row_upserts
            = time_row_upserts(memory, prepared_rows(QStringLiteral("lignes nouvelle")));
        const double batched_upserts
            = time_batched_upserts(memory, prepared_rows(QStringLiteral("lot nouveau")));
        std::printf("searches=%d rows=%lld urls_per_profile=%lld seed=%.0fms "
                    "scan_done=%.1f/%.1f/%.1fms of which upserts_per_row=%.1fms "
                    "(upsert_domains: %.1fms)\n",
                    searches, static_cast<long long>(rows), static_cast<long long>(busiest),
                    seed_ms, times[0], times[1], times[2], row_upserts, batched_upserts);
        std::fflush(stdout);
    }
    QDir::setCurrent(previous);
    return median(times);
}

} // namespace

int main(int argc, char *argv[])
{
    sync_delay_vfs::install_from_arguments(argc, argv);
    QApplication app(argc, argv);
    const QString base = qEnvironmentVariableIsSet("BENCH_WORK_DIR")
        ? qEnvironmentVariable("BENCH_WORK_DIR")
        : QDir::currentPath();
    AudioManager audio(false);

    const double ms_10 = measure(base, audio, 10);
    const double ms_100 = measure(base, audio, 100);
    const double ms_1000 = measure(base, audio, 1000);
    std::printf("scan_end: ms_10=%.1f ms_100=%.1f ms_1000=%.1f growth=%.1f%s\n", ms_10, ms_100,
                ms_1000, ms_1000 / ms_10, qPrintable(sync_delay_vfs::line_suffix()));
    return EXIT_SUCCESS;
}
