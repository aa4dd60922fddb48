// The real main window, offscreen, scanning without end until it is killed.
//
//     crash_scan_program PORT FIRST_SITE [--check]
//
// Every HTTP request goes to the loopback server on PORT. The program runs one search, then
// scans rounds of sites named site<N>.fr from FIRST_SITE on: each round takes 12 sites, four
// of them from the round before, so that values already stored come back. It prints "ready"
// once the window is shown, and "round" each time a round of scans has ended. With --check it
// prints the number of collected e-mails, phones and addresses as the window's database reads them,
// and exits.
#include "config.h"
#include "database/database_manager.h"
#include "ui/tabs/search_tab.h"
#include "ui/window/main_window.h"
#include "web/curl_http_client.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int SITES_PER_ROUND = 12;
constexpr int NEW_SITES_PER_ROUND = 8;
constexpr int LIFETIME_MS = 60000;

void start_round(MainWindow &window, int first_site)
{
    QList<SearchResult> rows;
    for (int n = first_site; n < first_site + SITES_PER_ROUND; ++n) {
        SearchResult row;
        row.title = QStringLiteral("Site %1").arg(n);
        row.url = QStringLiteral("http://site%1.fr/").arg(n);
        row.source_type = QStringLiteral("web");
        row.domain = QStringLiteral("site%1.fr").arg(n);
        rows.append(row);
    }
    window.search_tab().show_results(window.last_query(), rows);
    window.start_scan();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PORT FIRST_SITE [--check]\n", argv[0]);
        return EXIT_FAILURE;
    }
    const quint16 port = static_cast<quint16>(QByteArray(argv[1]).toUInt());
    int next_site = QByteArray(argv[2]).toInt();
    const bool check = argc > 3 && QByteArray(argv[3]) == "--check";

    MainWindow window(nullptr, CurlHttpClient::loopback(port));
    window.show();
    QCoreApplication::processEvents();
    std::printf("ready\n");
    std::fflush(stdout);
    if (check) {
        const DatabaseManager db(DB_PATH);
        std::printf("emails=%lld phones=%lld addresses=%lld\n",
                    static_cast<long long>(db.list_collected_emails().size()),
                    static_cast<long long>(db.list_collected_phones().size()),
                    static_cast<long long>(db.list_collected_addresses().size()));
        return EXIT_SUCCESS;
    }

    auto *query = window.findChild<QLineEdit *>(QStringLiteral("query"));
    if (!query) {
        std::fprintf(stderr, "the window has no search field named \"query\"\n");
        return EXIT_FAILURE;
    }
    query->setText(QStringLiteral("+33 6 12 34 56 78"));
    window.search_tab().run_search();

    QTimer rounds;
    bool round_started = false;
    QObject::connect(&rounds, &QTimer::timeout, &window, [&] {
        if (window.scan_busy())
            return;
        if (round_started) {
            std::printf("round\n");
            std::fflush(stdout);
        }
        round_started = true;
        start_round(window, next_site);
        next_site += NEW_SITES_PER_ROUND;
    });
    rounds.start(20);
    // Never outlives a test that failed to kill it.
    QTimer::singleShot(LIFETIME_MS, &app, [] { std::_Exit(EXIT_FAILURE); });
    return app.exec();
}
