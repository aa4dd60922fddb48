// run_search on a fresh database, beside the same inserts done in one transaction.
//
// Prints one line per measure, then `search_run: ms=<median> floor_ratio=<ratio>`, where
// the ratio is the median run_search over the median one-transaction inserts. The window
// reaches no network: its HTTP client fails every GET at once, and the scan it starts is
// stopped outside the timed part. Under --sync-delay-ms N (syncs N ms slower) the last line
// ends with delayed_syncs=<count>.
#include "audio/audio_manager.h"
#include "config.h"
#include "database/database_manager.h"
#include "database/timestamp.h"
#include "scan/scan_session.h"
#include "sync_delay_vfs.h"
#include "ui/tabs/search_tab.h"
#include "ui/window/main_window.h"
#include "web/http_client.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const QString TERM = QStringLiteral("+33 6 12 34 56 78");

class FailingHttpClient : public HttpClient
{
public:
    HttpResponse get(const QString &, const HttpHeaders &, int, const std::atomic_bool &) override
    {
        throw HttpError("aucun réseau pendant la mesure");
    }
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double elapsed_ms(const QElapsedTimer &clock)
{
    return clock.nsecsElapsed() / 1e6;
}

// Moves the process into a fresh folder, as the program finds its database file relative
// to the working directory. The folder sits under the build tree, on the same disk as the
// project, so that commits pay the real cost of reaching the disk.
class FreshFolder
{
public:
    explicit FreshFolder(const QString &base)
        : previous_(QDir::currentPath()), dir_(base + QStringLiteral("/search_run-XXXXXX"))
    {
        if (!dir_.isValid())
            qFatal("cannot create a folder under %s", qPrintable(base));
        QDir::setCurrent(dir_.path());
    }
    ~FreshFolder() { QDir::setCurrent(previous_); }

private:
    QString previous_;
    QTemporaryDir dir_;
};

void stop_scan(MainWindow &window)
{
    window.findChild<ScanSession *>()->stop();
    QDeadlineTimer deadline(30000);
    while (window.scan_busy() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

double time_run_search(AudioManager &audio, const std::shared_ptr<HttpClient> &http)
{
    MainWindow window(&audio, http);
    window.show();
    QCoreApplication::processEvents();
    window.findChild<QLineEdit *>(QStringLiteral("query"))->setText(TERM);
    QElapsedTimer clock;
    clock.start();
    window.search_tab().run_search();
    const double ms = elapsed_ms(clock);
    const int rows = window.findChild<QTableWidget *>(QStringLiteral("table"))->rowCount();
    if (rows != 350)
        qFatal("run_search gave %d rows instead of 350", rows);
    stop_scan(window);
    return ms;
}

// The database work of run_search alone, one connection and one commit per operation.
double time_operations(const QList<SearchResult> &rows)
{
    DatabaseManager db(DB_PATH);
    QElapsedTimer clock;
    clock.start();
    const qint64 search_id = db.create_search(TERM);
    for (const SearchResult &row : rows)
        db.add_result(search_id, row.title, row.url, row.snippet, row.source_type, row.score);
    return elapsed_ms(clock);
}

// The same statements in one connection and one transaction.
double time_one_transaction(const QList<SearchResult> &rows)
{
    DatabaseManager db(DB_PATH);
    QElapsedTimer clock;
    clock.start();
    SqliteConnection connection = db.connect();
    SqliteTransaction transaction(connection);
    SqliteStatement search = connection.prepare(
        QStringLiteral("INSERT INTO searches (query, created_at) VALUES (?, ?)"));
    search.bind_text(1, TERM);
    search.bind_text(2, current_timestamp());
    search.step();
    const qint64 search_id = connection.last_insert_rowid();
    for (const SearchResult &row : rows) {
        SqliteStatement insert = connection.prepare(
            QStringLiteral("INSERT OR IGNORE INTO results"
                           " (search_id, title, url, snippet, source_type, score, created_at)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?)"));
        insert.bind_int(1, search_id);
        insert.bind_text(2, row.title);
        insert.bind_text(3, row.url);
        insert.bind_text(4, row.snippet);
        insert.bind_text(5, row.source_type);
        insert.bind_int(6, row.score);
        insert.bind_text(7, current_timestamp());
        insert.step();
    }
    transaction.commit();
    return elapsed_ms(clock);
}

} // namespace

int main(int argc, char *argv[])
{
    sync_delay_vfs::install_from_arguments(argc, argv);
    QApplication app(argc, argv);
    const int runs = std::max(1,
                              qEnvironmentVariableIntValue("BENCH_RUNS") > 0
                                  ? qEnvironmentVariableIntValue("BENCH_RUNS")
                                  : 15);
    const QString base = qEnvironmentVariableIsSet("BENCH_WORK_DIR")
        ? qEnvironmentVariable("BENCH_WORK_DIR")
        : QDir::currentPath();

    AudioManager audio(false);
    const auto http = std::make_shared<FailingHttpClient>();
    const QList<SearchResult> rows
        = CoreSearch().prepare_results(PublicSearchEngine().search(TERM));
    if (rows.size() != 350)
        qFatal("the term gives %lld rows instead of 350", static_cast<long long>(rows.size()));

    QList<double> search_ms, operations_ms, transaction_ms;
    for (int run = 0; run <= runs; ++run) {
        double search, operations, transaction;
        {
            FreshFolder folder(base);
            search = time_run_search(audio, http);
        }
        {
            FreshFolder folder(base);
            operations = time_operations(rows);
        }
        {
            FreshFolder folder(base);
            transaction = time_one_transaction(rows);
        }
        if (run == 0)
            continue; // warms the caches
        search_ms.append(search);
        operations_ms.append(operations);
        transaction_ms.append(transaction);
    }

    const double search = median(search_ms);
    const double operations = median(operations_ms);
    const double transaction = median(transaction_ms);
    std::printf("runs=%d run_search=%.1fms per_operation_inserts=%.1fms "
                "one_transaction_inserts=%.2fms (medians)\n",
                runs, search, operations, transaction);
    std::printf("search_run: ms=%.1f floor_ratio=%.1f%s\n", search, search / transaction,
                qPrintable(sync_delay_vfs::line_suffix()));
    return EXIT_SUCCESS;
}
