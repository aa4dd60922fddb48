// How late the GUI thread gets while the window takes in a scan's contacts.
//
// The window starts on a database already holding 20,000 collected contacts of each kind,
// searches a term and scans it with its real worker and contact finder. The transport serves
// generated pages from memory: every result page links five sites, every site's home page
// lists e-mails, a phone and an address, so the scan delivers about 2,000 contacts. A 10 ms
// probe timer on the GUI thread records how late each of its ticks comes.
//
// Prints: gui_stall: max_ms=<float> p99_ms=<float> scan_end_ms=<float>
// (scan_end_ms: from the search start to the end of the scan's final refresh), followed by
// delayed_syncs=<count> under --sync-delay-ms N (a disk whose syncs take N ms more).

#include "audio/audio_manager.h"
#include "config.h"
#include "database/sqlite_connection.h"
#include "sync_delay_vfs.h"
#include "ui/tabs/search_tab.h"
#include "ui/window/main_window.h"
#include "web/http_client.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int SEEDED_CONTACTS = 20000;
constexpr int EMAILS_PER_SITE = 4;

// An in-process web: result pages on the engines, contact pages on generated sites.
class GeneratedWeb : public HttpClient
{
public:
    HttpResponse get(const QString &url, const HttpHeaders &, int,
                     const std::atomic_bool &) override
    {
        const QUrl parsed(url);
        const QString host = parsed.host();
        if (host.startsWith(QLatin1String("site-")))
            return parsed.path() == QLatin1String("/") ? site_page(host) : not_found();
        if (parsed.hasQuery())
            return result_page(url);
        return not_found();
    }

private:
    static HttpResponse not_found() { return {404, QStringLiteral("Not found"), {}, {}}; }

    static HttpResponse result_page(const QString &url)
    {
        const QString tag = QString::fromLatin1(
            QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex().left(10));
        QString body = QStringLiteral("<html><body>");
        for (int i = 0; i < 5; ++i)
            body += QStringLiteral("<a href=\"https://site-%1-%2.example/\">r</a>").arg(tag).arg(i);
        return {200, body + QStringLiteral("</body></html>"), {}, {}};
    }

    static HttpResponse site_page(const QString &host)
    {
        const quint32 seed = qHash(host);
        QString body = QStringLiteral("<html><body>");
        for (int i = 0; i < EMAILS_PER_SITE; ++i)
            body += QStringLiteral("<p>contact%1@%2</p>").arg(i).arg(host);
        body += QStringLiteral("<p>Tél : 01 %1 %2 %3 %4</p>")
                    .arg(10 + seed % 90)
                    .arg(10 + seed / 90 % 90)
                    .arg(10 + seed / 8100 % 90)
                    .arg(10 + seed / 729000 % 90);
        body += QStringLiteral("<p>%1 rue des Lilas</p><p>75011 Paris</p>").arg(1 + seed % 900);
        return {200, body + QStringLiteral("</body></html>"), {}, {}};
    }
};

void seed_collected_contacts()
{
    SqliteConnection connection(DB_PATH);
    SqliteTransaction transaction(connection, SqliteTransaction::Mode::Immediate);
    const char *tables[][2] = {{"collected_emails", "email"},
                               {"collected_phones", "phone"},
                               {"collected_addresses", "address"}};
    for (const auto &[table, column] : tables) {
        SqliteStatement insert
            = connection.prepare(QStringLiteral("INSERT INTO %1 (%2, source_url, source_domain, "
                                                "created_at) VALUES (?, ?, ?, ?)")
                                     .arg(QLatin1String(table), QLatin1String(column)));
        for (int i = 0; i < SEEDED_CONTACTS; ++i) {
            insert.reset();
            insert.bind_text(1, QStringLiteral("ancien-%1-%2").arg(QLatin1String(column)).arg(i));
            insert.bind_text(2, QStringLiteral("https://old.example/%1").arg(i));
            insert.bind_text(3, QStringLiteral("old.example"));
            insert.bind_text(4, QStringLiteral("2026-01-01T00:00:00"));
            insert.step();
        }
    }
    transaction.commit();
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

} // namespace

int main(int argc, char *argv[])
{
    sync_delay_vfs::install_from_arguments(argc, argv);
    QApplication app(argc, argv);
    QTemporaryDir workdir;
    if (!workdir.isValid() || !QDir::setCurrent(workdir.path())) {
        std::fprintf(stderr, "gui_stall: no temporary working folder\n");
        return 1;
    }

    AudioManager audio;
    audio.set_enabled(false);
    MainWindow window(&audio, std::make_shared<GeneratedWeb>());
    seed_collected_contacts();

    QElapsedTimer clock;
    std::vector<double> lateness;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    qint64 last_tick = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last_tick != 0)
            lateness.push_back(std::max(0.0, (now - last_tick) / 1e6 - probe.interval()));
        last_tick = now;
    });

    double scan_end_ms = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (window.statusBar()->currentMessage()
            == QStringLiteral("Scan terminé — Analyse intelligente actualisée.")) {
            scan_end_ms = clock.nsecsElapsed() / 1e6;
            app.quit();
        }
    });

    QTimer::singleShot(0, [&] {
        clock.start();
        window.findChild<QLineEdit *>(QStringLiteral("query"))
            ->setText(QStringLiteral("Jean Dupont"));
        window.search_tab().run_search();
        probe.start(10);
        watch.start(1);
    });
    app.exec();

    const MainWindow::FoundContacts &found = window.found_contacts();
    const qsizetype contacts = found.emails.size() + found.phones.size() + found.addresses.size();
    std::fprintf(stderr, "gui_stall: %lld contacts delivered, %zu probe ticks\n",
                 static_cast<long long>(contacts), lateness.size());
    const double max_ms
        = lateness.empty() ? 0 : *std::max_element(lateness.begin(), lateness.end());
    std::printf("gui_stall: max_ms=%.1f p99_ms=%.1f scan_end_ms=%.0f%s\n", max_ms,
                percentile(lateness, 0.99), scan_end_ms, qPrintable(sync_delay_vfs::line_suffix()));
    return 0;
}
