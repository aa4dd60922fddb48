// One scan, with and without the window: the real window searches a phone number on the
// loopback web of tests/support/exposure_web.h in one fresh data folder, the command does
// the same in another, and both folders hold the same rows.

#include "config.h"
#include "scan/scan_command.h"
#include "scan/workspace.h"
#include "support/exposure_web.h"
#include "support/http_fixture.h"
#include "support/raw_sqlite.h"
#include "support/temp_workdir.h"
#include "support/window_fixture.h"
#include "support/window_scan.h"
#include "web/curl_http_client.h"

#include <QMap>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

namespace {

namespace sq = raw_sqlite;

// What a scan stores, without the ids and dates that differ from one run to the next. Rows
// are sorted: the worker reports pages as they are read.
const QMap<QString, QString> STORED = {
    {QStringLiteral("searches"), QStringLiteral("SELECT query FROM searches")},
    {QStringLiteral("results"),
     QStringLiteral("SELECT title, url, snippet, source_type, score FROM results")},
    {QStringLiteral("emails"),
     QStringLiteral("SELECT email, source_url, source_domain FROM collected_emails")},
    {QStringLiteral("phones"),
     QStringLiteral("SELECT phone, source_url, source_domain FROM collected_phones")},
    {QStringLiteral("addresses"),
     QStringLiteral("SELECT address, source_url, source_domain FROM collected_addresses")},
    {QStringLiteral("evidence"),
     QStringLiteral("SELECT query, url, domain, kind, matched_text, status, seen_in "
                    "FROM exposure_evidence")},
    {QStringLiteral("found pages"),
     QStringLiteral("SELECT url, domain, title, snippet, engine, query FROM found_pages")},
    {QStringLiteral("domain memory"),
     QStringLiteral("SELECT domain, scan_count FROM domain_profiles")},
    {QStringLiteral("entity memory"),
     QStringLiteral("SELECT entity_type, entity_value, seen_count FROM entity_memory")},
    {QStringLiteral("scan deltas"),
     QStringLiteral("SELECT query, new_emails, new_phones, new_addresses, new_domains "
                    "FROM scan_deltas")},
};

QMap<QString, QStringList> stored_rows()
{
    QMap<QString, QStringList> stored;
    for (auto table = STORED.cbegin(); table != STORED.cend(); ++table) {
        QStringList rows;
        for (const QStringList &row : sq::rows(DB_PATH, table.value()))
            rows.append(row.join(QLatin1Char('|')));
        std::sort(rows.begin(), rows.end());
        stored.insert(table.key(), rows);
    }
    return stored;
}

} // namespace

class TestScanBothWays : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void the_window_and_the_command_store_the_same_rows();
    void the_command_says_an_empty_term_failed();
};

void TestScanBothWays::the_window_and_the_command_store_the_same_rows()
{
    HttpFixture server;
    exposure_web::serve(server);

    QMap<QString, QStringList> by_window;
    {
        WindowFixture fixture(CurlHttpClient::loopback(server.port()));
        scan_to_the_end(fixture.window, exposure_web::TERM);
        QVERIFY(writes_stored(fixture.window));
        by_window = stored_rows();
    }

    QMap<QString, QStringList> by_command;
    QStringList lines;
    {
        TempWorkdir workdir;
        Workspace workspace(DB_PATH);
        ScanCommand command(workspace, CurlHttpClient::loopback(server.port()));
        workspace.set_outlets({[&lines](const QString &line) { lines.append(line); },
                               [](const QString &) {},
                               [&command] { return command.run().session().busy(); }});
        QSignalSpy finished(&command, &ScanCommand::finished);
        command.start(exposure_web::TERM);
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().first().toString(), QString());
        QVERIFY(workspace.close_writer(QDeadlineTimer(10000)) == 0);
        by_command = stored_rows();
    }

    for (auto table = by_window.cbegin(); table != by_window.cend(); ++table)
        QCOMPARE(by_command.value(table.key()), table.value());
    // The rows are those of a real scan, not two empty folders.
    QVERIFY(!by_window.value(QStringLiteral("evidence")).isEmpty());
    QVERIFY(!by_window.value(QStringLiteral("emails")).isEmpty());
    QVERIFY(!by_window.value(QStringLiteral("found pages")).isEmpty());
    QCOMPARE(lines.first(), QStringLiteral("Recherche lancée : %1").arg(exposure_web::TERM));
    QVERIFY(lines.contains(QStringLiteral("Email fiable : contact@annuaire-a.fr")));
    QCOMPARE(lines.last(), QStringLiteral("✅ Scan contacts terminé."));
}

void TestScanBothWays::the_command_says_an_empty_term_failed()
{
    TempWorkdir workdir;
    Workspace workspace(DB_PATH);
    ScanCommand command(workspace, OfflineHttpClient::make());
    workspace.set_outlets({[](const QString &) {}, [](const QString &) {}, [] { return false; }});
    QSignalSpy finished(&command, &ScanCommand::finished);
    command.start(QStringLiteral("   "));
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().first().toString(), QStringLiteral("aucun identifiant à rechercher"));
}

QTEST_MAIN(TestScanBothWays)
#include "test_scan_both_ways.moc"
