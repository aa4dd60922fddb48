// How late the GUI thread gets while run_search stores its rows.
//
// Each run starts the window on a fresh database, with a 10 ms probe timer on the GUI thread,
// and runs the search "+33 6 12 34 56 78" (350 rows). The probe records how late each of its
// ticks comes from just before run_search until the search and its 350 rows are in the file
// (read by a separate connection every 20 ms), whichever thread wrote them. The scan that
// run_search starts (once its search is stored) is stopped as soon as it runs, and its end
// is not measured. The window reaches no
// network: its HTTP client fails every GET at once.
//
// Prints `search_stall: max_ms=<longest lateness over all runs> p99_ms=<99th percentile of
// every tick> delayed_syncs=<syncs seen; each delayed by N ms under --sync-delay-ms N>`.
#include "audio/audio_manager.h"
#include "config.h"
#include "database/sqlite_connection.h"
#include "scan/scan_session.h"
#include "sync_delay_vfs.h"
#include "ui/tabs/search_tab.h"
#include "ui/window/main_window.h"
#include "web/http_client.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

const QString TERM = QStringLiteral("+33 6 12 34 56 78");
constexpr qint64 ROWS = 350;

class FailingHttpClient : public HttpClient
{
public:
    HttpResponse get(const QString &, const HttpHeaders &, int, const std::atomic_bool &) override
    {
        throw HttpError("aucun réseau pendant la mesure");
    }
};

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1))];
}

// True once the search and all its rows are in the file. The check never waits for a lock
// (it runs on the measured thread): a file busy with a commit is "not yet".
bool stored()
{
    if (!QFile::exists(DB_PATH))
        return false;
    try {
        SqliteConnection connection(DB_PATH, 0);
        SqliteStatement count = connection.prepare(QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM searches), (SELECT COUNT(*) FROM results)"));
        return count.step() && count.column_int(0) == 1 && count.column_int(1) == ROWS;
    } catch (const SqliteError &) {
        return false;
    }
}

// One run in a fresh folder under `base`; appends each probe tick's lateness.
void measure(const QString &base, AudioManager &audio, const std::shared_ptr<HttpClient> &http,
             std::vector<double> &lateness)
{
    const QString previous = QDir::currentPath();
    QTemporaryDir folder(base + QStringLiteral("/search_stall-XXXXXX"));
    if (!folder.isValid() || !QDir::setCurrent(folder.path()))
        qFatal("cannot create a folder under %s", qPrintable(base));
    {
        MainWindow window(&audio, http);
        window.show();
        QCoreApplication::processEvents();
        window.findChild<QLineEdit *>(QStringLiteral("query"))->setText(TERM);

        QEventLoop loop;
        QElapsedTimer clock;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        qint64 last_tick = 0;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            lateness.push_back(std::max(0.0, (now - last_tick) / 1e6 - probe.interval()));
            last_tick = now;
        });
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, [&] {
            window.findChild<ScanSession *>()->stop();
            if (stored())
                loop.quit();
        });
        QTimer::singleShot(0, [&] {
            clock.start();
            probe.start(10);
            window.search_tab().run_search();
            const int rows = window.findChild<QTableWidget *>(QStringLiteral("table"))->rowCount();
            if (rows != ROWS)
                qFatal("run_search gave %d rows instead of %lld", rows,
                       static_cast<long long>(ROWS));
            window.findChild<ScanSession *>()->stop();
            check.start(20);
        });
        QTimer::singleShot(300000, &loop,
                           [] { qFatal("the rows were not stored within 5 minutes"); });
        loop.exec();
        probe.stop();

        const QDeadlineTimer deadline(30000);
        while (window.scan_busy() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QDir::setCurrent(previous);
}

} // namespace

int main(int argc, char *argv[])
{
    sync_delay_vfs::install_from_arguments(argc, argv);
    // The syncs are counted even without a delay.
    sync_delay_vfs::install(0);
    QApplication app(argc, argv);
    const int runs = qEnvironmentVariableIntValue("BENCH_RUNS") > 0
        ? qEnvironmentVariableIntValue("BENCH_RUNS")
        : 3;
    const QString base = qEnvironmentVariableIsSet("BENCH_WORK_DIR")
        ? qEnvironmentVariable("BENCH_WORK_DIR")
        : QDir::currentPath();

    AudioManager audio(false);
    const auto http = std::make_shared<FailingHttpClient>();
    std::vector<double> warm_up, lateness;
    measure(base, audio, http, warm_up);
    std::vector<double> maxima;
    for (int run = 0; run < runs; ++run) {
        const size_t first = lateness.size();
        measure(base, audio, http, lateness);
        maxima.push_back(*std::max_element(lateness.begin() + first, lateness.end()));
    }
    std::fprintf(stderr, "search_stall: %d runs, %zu ticks, max per run:", runs, lateness.size());
    for (double max : maxima)
        std::fprintf(stderr, " %.1f", max);
    std::fprintf(stderr, "\n");
    std::printf("search_stall: max_ms=%.1f p99_ms=%.1f delayed_syncs=%llu\n",
                *std::max_element(maxima.begin(), maxima.end()), percentile(lateness, 0.99),
                static_cast<unsigned long long>(sync_delay_vfs::syncs()));
    return EXIT_SUCCESS;
}
