// Kills a scanning program with SIGKILL at random moments, many times in a row, on one
// database file. After every kill the file (recovered on a copy, as the next start would
// recover it) must be sound, hold only whole rows of values the server gave, and keep
// everything the earlier kills had left; and the program must start again on it.
// The same for a program whose database writer is killed with a full queue: what it had
// written is there, in order, and only the queue is lost.
#include "database/json_string_list.h"
#include "database/sqlite_connection.h"
#include "support/http_fixture.h"
#include "support/temp_workdir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

constexpr int SITES = 3000;
const QString DB_FILE = QStringLiteral("data/ombrelis_pro.sqlite3");
const QString JOURNAL_SUFFIX = QStringLiteral("-journal");
const QString TERM = QStringLiteral("+33 6 12 34 56 78");

const QRegularExpression
    TIMESTAMP_RE(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d$"));
const QRegularExpression EMAIL_RE(QStringLiteral("^(?:contact|rgpd(\\d+))@site(\\d+)\\.fr$"));
const QRegularExpression PHONE_RE(QStringLiteral("^01 4(\\d) (\\d\\d) (\\d\\d) (\\d\\d)$"));
const QRegularExpression ADDRESS_RE(QStringLiteral("^(\\d+) rue des Lilas, 69003 Lyon$"));
const QRegularExpression SITE_RE(QStringLiteral("^site(\\d+)\\.fr$"));

QString site(int n)
{
    return QStringLiteral("site%1.fr").arg(n);
}

QString phone_of(int n)
{
    const QString digits = QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0'));
    return QStringLiteral("01 4%1 %2 %3 %4")
        .arg(digits.mid(0, 1), digits.mid(1, 2), digits.mid(3, 2), digits.mid(5, 2));
}

QByteArray page_of(int n)
{
    return QStringLiteral("<html><body><h1>Site %1</h1>"
                          "<p>Écrire à contact@site%1.fr ou au délégué rgpd%1@site%1.fr</p>"
                          "<p>Téléphone : %2</p>"
                          "<p>%1 rue des Lilas, 69003 Lyon</p></body></html>")
        .arg(n)
        .arg(phone_of(n))
        .toUtf8();
}

// The site a stored value comes from, or 0 when the server never gave that value.
int site_of_email(const QString &email)
{
    const QRegularExpressionMatch match = EMAIL_RE.match(email);
    if (!match.hasMatch())
        return 0;
    const int n = match.captured(2).toInt();
    if (!match.captured(1).isEmpty() && match.captured(1).toInt() != n)
        return 0;
    return n >= 1 && n <= SITES ? n : 0;
}

int site_of_phone(const QString &phone)
{
    const QRegularExpressionMatch match = PHONE_RE.match(phone);
    if (!match.hasMatch())
        return 0;
    const int n
        = (match.captured(1) + match.captured(2) + match.captured(3) + match.captured(4)).toInt();
    return n >= 1 && n <= SITES && phone_of(n) == phone ? n : 0;
}

int site_of_address(const QString &address)
{
    const QRegularExpressionMatch match = ADDRESS_RE.match(address);
    const int n = match.hasMatch() ? match.captured(1).toInt() : 0;
    return n >= 1 && n <= SITES ? n : 0;
}

int site_of_domain(const QString &domain)
{
    const QRegularExpressionMatch match = SITE_RE.match(domain);
    const int n = match.hasMatch() ? match.captured(1).toInt() : 0;
    return n >= 1 && n <= SITES ? n : 0;
}

QList<QStringList> rows(SqliteConnection &connection, const QString &sql)
{
    SqliteStatement statement = connection.prepare(sql);
    QList<QStringList> result;
    while (statement.step()) {
        QStringList row;
        for (int c = 0; c < statement.column_count(); ++c)
            row.append(statement.column_is_null(c) ? QStringLiteral("<NULL>")
                                                   : statement.column_text(c));
        result.append(row);
    }
    return result;
}

// What one check found in the file: every key that must survive the next kills.
struct Stored
{
    QSet<QString> keys;
    qint64 searches = 0;
};

} // namespace

class TestCrashSafety : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killed_scans_never_damage_the_database();
    void a_writer_killed_with_a_full_queue_loses_only_the_queue();

private:
    // Checks a recovered copy of the file; failures are reported through QtTest.
    void check_copy(const QString &path, Stored &stored);
};

void TestCrashSafety::check_copy(const QString &path, Stored &stored)
{
    SqliteConnection connection(path);
    QCOMPARE(rows(connection, "PRAGMA integrity_check"), (QList<QStringList> {{"ok"}}));

    // Each store makes its own tables when the program starts, one commit each: a kill during
    // the start may leave the tables of the stores not yet opened, which the next start makes.
    QSet<QString> tables;
    for (const QStringList &row :
         rows(connection, "SELECT name FROM sqlite_master WHERE type = 'table'"))
        tables.insert(row[0]);
    const auto rows_of = [&](const QString &table, const QString &sql) {
        return tables.contains(table) ? rows(connection, sql) : QList<QStringList> {};
    };

    const auto check_timestamp = [](const QString &value, const char *table) {
        QVERIFY2(TIMESTAMP_RE.match(value).hasMatch(),
                 qPrintable(QStringLiteral("%1: %2").arg(table, value)));
    };

    // Collected values: whole rows of values the server gave, each once, with their source.
    struct Collected
    {
        const char *table;
        const char *column;
        int (*site_of)(const QString &);
    };
    for (const Collected &kind : {Collected {"collected_emails", "email", site_of_email},
                                  Collected {"collected_phones", "phone", site_of_phone},
                                  Collected {"collected_addresses", "address", site_of_address}}) {
        const auto found = rows_of(kind.table,
                                   QStringLiteral("SELECT %1, source_url, source_domain,"
                                                  " created_at FROM %2")
                                       .arg(kind.column, kind.table));
        QSet<QString> values;
        for (const QStringList &row : found) {
            const int n = kind.site_of(row[0]);
            QVERIFY2(n > 0,
                     qPrintable(QStringLiteral("%1: never served: %2").arg(kind.table, row[0])));
            // The page the value was read on.
            QCOMPARE(row[1], QStringLiteral("http://%1/contact").arg(site(n)));
            QCOMPARE(row[2], site(n));
            check_timestamp(row[3], kind.table);
            QVERIFY2(!values.contains(row[0]), qPrintable(row[0]));
            values.insert(row[0]);
            stored.keys.insert(QStringLiteral("%1|%2").arg(kind.table, row[0]));
        }
    }

    // A contact reaches the memories only after its own row is committed.
    const auto collected = [&](const char *type, const QString &value) {
        return stored.keys.contains(QStringLiteral("%1|%2").arg(
            type == QLatin1String("email") ? "collected_emails" : "collected_addresses", value));
    };

    // Entity memory: one row per value, lists that parse, and only the value's own site.
    for (const QStringList &row : rows_of("entity_memory",
                                          "SELECT entity_type, entity_value, first_seen,"
                                          " last_seen, seen_count, domains, urls"
                                          " FROM entity_memory")) {
        const int n = row[0] == "email" ? site_of_email(row[1]) : site_of_address(row[1]);
        QVERIFY2((row[0] == "email" || row[0] == "address") && n > 0, qPrintable(row.join(" | ")));
        check_timestamp(row[2], "entity_memory");
        check_timestamp(row[3], "entity_memory");
        QVERIFY(row[2] <= row[3]);
        QVERIFY(row[4].toInt() >= 1);
        QCOMPARE(parse_string_list(row[5]), QStringList {site(n)});
        QCOMPARE(parse_string_list(row[6]),
                 QStringList {QStringLiteral("http://%1/contact").arg(site(n))});
        QVERIFY2(collected(row[0] == "email" ? "email" : "address", row[1]), qPrintable(row[1]));
        stored.keys.insert(QStringLiteral("entity_memory|%1|%2").arg(row[0], row[1]));
    }
    if (tables.contains("entity_memory"))
        QCOMPARE(rows(connection,
                      "SELECT COUNT(*) FROM (SELECT 1 FROM entity_memory"
                      " GROUP BY entity_type, entity_value HAVING COUNT(*) > 1)"),
                 (QList<QStringList> {{"0"}}));

    // Domain memory: the scanned sites carry only their own values; the search engines'
    // domains only URLs.
    for (const QStringList &row :
         rows_of("domain_profiles",
                 "SELECT domain, first_seen, last_seen, scan_count,"
                 " emails, phones, addresses, urls FROM domain_profiles")) {
        check_timestamp(row[1], "domain_profiles");
        check_timestamp(row[2], "domain_profiles");
        QVERIFY(row[3].toInt() >= 1);
        const int n = site_of_domain(row[0]);
        for (const QString &email : parse_string_list(row[4]))
            QVERIFY2(n > 0 && site_of_email(email) == n && collected("email", email),
                     qPrintable(row.join(" | ")));
        for (const QString &phone : parse_string_list(row[5]))
            QVERIFY2(n > 0 && site_of_phone(phone) == n, qPrintable(row.join(" | ")));
        for (const QString &address : parse_string_list(row[6]))
            QVERIFY2(n > 0 && site_of_address(address) == n && collected("address", address),
                     qPrintable(row.join(" | ")));
        QVERIFY(!parse_string_list(row[7]).isEmpty());
        stored.keys.insert(QStringLiteral("domain_profiles|%1").arg(row[0]));
    }

    // The search and its rows: the same term every time, each URL once.
    const auto searches = rows_of("searches", "SELECT query, created_at FROM searches");
    for (const QStringList &row : searches) {
        QCOMPARE(row[0], TERM);
        check_timestamp(row[1], "searches");
    }
    stored.searches = searches.size();
    const auto results = rows_of("results", "SELECT url, search_id, created_at FROM results");
    QVERIFY(results.size() <= 350);
    for (const QStringList &row : results) {
        QVERIFY2(row[1].toLongLong() >= 1 && row[1].toLongLong() <= searches.size(),
                 qPrintable(row.join(" | ")));
        check_timestamp(row[2], "results");
        stored.keys.insert(QStringLiteral("results|%1").arg(row[0]));
    }
    for (const char *table : {"scan_snapshots", "scan_deltas"}) {
        for (const QStringList &row :
             rows_of(table, QStringLiteral("SELECT id, query, created_at FROM %1").arg(table))) {
            check_timestamp(row[2], table);
            stored.keys.insert(QStringLiteral("%1|%2").arg(table, row[0]));
        }
    }
}

void TestCrashSafety::killed_scans_never_damage_the_database()
{
    const int kills = qEnvironmentVariableIsSet("OMBRELIS_CRASH_KILLS")
        ? qEnvironmentVariableIntValue("OMBRELIS_CRASH_KILLS")
        : 30;
    const quint32 seed = qEnvironmentVariableIsSet("OMBRELIS_CRASH_SEED")
        ? static_cast<quint32>(qEnvironmentVariableIntValue("OMBRELIS_CRASH_SEED"))
        : QRandomGenerator::global()->generate();
    qInfo("seed %u (OMBRELIS_CRASH_SEED replays this run), %d kills", seed, kills);
    QRandomGenerator random(seed);

    HttpFixture server;
    for (int n = 1; n <= SITES; ++n)
        server.route(site(n), QStringLiteral("/contact"), CannedResponse::html(page_of(n)));

    TempWorkdir workdir;
    QVERIFY(QDir().mkpath(QStringLiteral("checks")));
    Stored before;
    int mid_transaction = 0;
    int during_start = 0;
    for (int kill = 1; kill <= kills; ++kill) {
        QProcess program;
        program.setProgram(QStringLiteral(CRASH_SCAN_PROGRAM));
        program.setArguments(
            {QString::number(server.port()), QString::number(1 + (kill - 1) * 16)});
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start();
        QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));

        // On a loaded machine every random kill may come before the first scan ends; the last
        // one then waits for a whole round, so that something is stored.
        const bool wait_for_round = kill == kills
            && std::none_of(before.keys.cbegin(), before.keys.cend(), [](const QString &key) {
                                        return key.startsWith(QLatin1String("collected_emails|"));
                                    });
        // One kill in five lands during the start itself, tables creation included.
        if (!wait_for_round && random.bounded(5) == 0) {
            ++during_start;
            QTest::qWait(static_cast<int>(random.bounded(400)));
        } else {
            QVERIFY2(program.waitForReadyRead(20000), "the program did not start");
            QCOMPARE(program.readLine().trimmed(), QByteArray("ready"));
            while (wait_for_round && !program.canReadLine())
                QVERIFY2(program.waitForReadyRead(30000), "no round of scans ended");
            QTest::qWait(30 + static_cast<int>(random.bounded(1200)));
        }
        QCOMPARE(program.state(), QProcess::Running);
        program.kill();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);

        if (!QFile::exists(DB_FILE))
            continue; // killed before the file was made
        // The check works on a copy, so that the next start recovers the file by itself.
        const QString copy = QStringLiteral("checks/%1.sqlite3").arg(kill);
        QVERIFY(QFile::copy(DB_FILE, copy));
        if (QFile::exists(DB_FILE + JOURNAL_SUFFIX)) {
            ++mid_transaction;
            QVERIFY(QFile::copy(DB_FILE + JOURNAL_SUFFIX, copy + JOURNAL_SUFFIX));
        }
        Stored after;
        check_copy(copy, after);
        if (QTest::currentTestFailed()) {
            qWarning("kill %d (seed %u) left %s", kill, seed, qPrintable(workdir.file(copy)));
            return;
        }
        const QSet<QString> lost = before.keys - after.keys;
        QVERIFY2(lost.isEmpty(),
                 qPrintable(QStringLiteral("kill %1 lost %2")
                                .arg(kill)
                                .arg(QStringList(lost.values()).join(", "))));
        QVERIFY(after.searches >= before.searches);
        before = after;
    }
    const auto count = [&](const char *table) {
        return std::count_if(before.keys.cbegin(), before.keys.cend(), [&](const QString &key) {
            return key.startsWith(QLatin1String(table) + QLatin1Char('|'));
        });
    };
    qInfo("%d kills, %d during the start, %d with a transaction in progress; %lld e-mails stored",
          kills, during_start, mid_transaction, static_cast<long long>(count("collected_emails")));
    QVERIFY2(count("collected_emails") > 0, "the scans stored nothing before being killed");

    // The program starts once more on the file and finds what the last check found.
    QProcess program;
    program.setProgram(QStringLiteral(CRASH_SCAN_PROGRAM));
    program.setArguments(
        {QString::number(server.port()), QStringLiteral("1"), QStringLiteral("--check")});
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start();
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QList<QByteArray> lines = program.readAllStandardOutput().split('\n');
    QCOMPARE(lines.value(0), QByteArray("ready"));
    QCOMPARE(QString::fromUtf8(lines.value(1)),
             QStringLiteral("emails=%1 phones=%2 addresses=%3")
                 .arg(count("collected_emails"))
                 .arg(count("collected_phones"))
                 .arg(count("collected_addresses")));
}

void TestCrashSafety::a_writer_killed_with_a_full_queue_loses_only_the_queue()
{
    constexpr int ROUNDS = 6;
    constexpr int QUEUED = 200000; // far more than the writer can write before the kill
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);

    TempWorkdir workdir;
    QVERIFY(QDir().mkpath(QStringLiteral("checks")));
    QStringList kept; // every e-mail the earlier rounds left, in the order of their ids
    for (int round = 0; round < ROUNDS; ++round) {
        const int first = 1 + round * 100000;
        QProcess program;
        program.setProgram(QStringLiteral(CRASH_WRITER_PROGRAM));
        program.setArguments({QString::number(first), QString::number(QUEUED)});
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start();
        QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
        QByteArray output;
        while (!output.contains("queued\n")) {
            QVERIFY2(program.waitForReadyRead(20000), "the queue was not filled");
            output += program.readAll();
        }
        QTest::qWait(20 + static_cast<int>(random.bounded(600)));
        QCOMPARE(program.state(), QProcess::Running);
        program.kill();
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        output += program.readAll();

        int written = 0; // commits the program reported before it was killed
        for (const QByteArray &line : output.split('\n')) {
            if (line.startsWith("written ")) {
                QCOMPARE(line.mid(8).toInt(), first + written);
                ++written;
            }
        }

        const QString copy = QStringLiteral("checks/writer%1.sqlite3").arg(round);
        QVERIFY(QFile::copy(DB_FILE, copy));
        if (QFile::exists(DB_FILE + JOURNAL_SUFFIX))
            QVERIFY(QFile::copy(DB_FILE + JOURNAL_SUFFIX, copy + JOURNAL_SUFFIX));
        SqliteConnection connection(copy);
        QCOMPARE(rows(connection, "PRAGMA integrity_check"), (QList<QStringList> {{"ok"}}));
        QStringList stored;
        for (const QStringList &row :
             rows(connection, "SELECT email FROM collected_emails ORDER BY id"))
            stored.append(row[0]);

        // The earlier rounds' rows, then this round's as a run of the posted order: nothing
        // reported as written is missing, and the kill came with operations still queued.
        QCOMPARE(stored.mid(0, kept.size()), kept);
        const QStringList added = stored.mid(kept.size());
        QVERIFY2(
            added.size() >= written,
            qPrintable(QStringLiteral("%1 written, %2 stored").arg(written).arg(added.size())));
        QVERIFY2(added.size() < QUEUED, "the whole queue was written before the kill");
        for (int i = 0; i < added.size(); ++i)
            QCOMPARE(added[i], QStringLiteral("contact%1@site.fr").arg(first + i));
        qInfo("round %d: %d reported written, %lld stored, %lld lost from the queue", round,
              written, static_cast<long long>(added.size()),
              static_cast<long long>(QUEUED - added.size()));
        kept = stored;
    }
}

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "test_crash_safety.moc"
