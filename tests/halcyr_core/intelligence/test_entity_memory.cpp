#include "database/database_manager.h"
#include "intelligence/entity_memory.h"
#include "support/raw_sqlite.h"
#include "support/temp_workdir.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace sq = raw_sqlite;

namespace {

const QRegularExpression
    TIMESTAMP_RE(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}$"));
const QString OLD = QStringLiteral("2020-01-01T00:00:00");

} // namespace

class TestEntityMemory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void schema_data();
    void schema();
    void unique_pair_and_table_order();

    void blank_value_writes_nothing_data();
    void blank_value_writes_nothing();
    void first_sighting_takes_the_domain_from_the_url();
    void later_sightings_merge_domains_and_urls();
    void given_domain_is_used_as_is();
    void kind_and_value_case_make_distinct_entities();
    void sighting_without_url_or_domain();
    void unreadable_stored_list_keeps_only_the_new_item();

    void snapshot_counts();
    void list_entities_order_and_limit();
    void deltas_newest_first_with_limit();

private:
    std::unique_ptr<TempWorkdir> m_workdir;
    std::unique_ptr<DatabaseManager> m_db;
    std::unique_ptr<EntityMemory> m_memory;
    QString path() const { return m_db->db_path(); }
    // entity_type, entity_value, seen_count, domains, urls of every row, by id.
    QList<QStringList> entity_rows() const;
};

void TestEntityMemory::init()
{
    m_workdir = std::make_unique<TempWorkdir>();
    m_db = std::make_unique<DatabaseManager>(QStringLiteral("data/test.sqlite3"));
    m_memory = std::make_unique<EntityMemory>(*m_db);
}

void TestEntityMemory::cleanup()
{
    m_memory.reset();
    m_db.reset();
    m_workdir.reset();
}

QList<QStringList> TestEntityMemory::entity_rows() const
{
    return sq::rows(path(),
                    "SELECT entity_type, entity_value, seen_count, domains, urls"
                    " FROM entity_memory ORDER BY id");
}

void TestEntityMemory::schema_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");

    QTest::newRow("entity_memory")
        << "entity_memory"
        << QStringList {"id | INTEGER | 0 | - | 1",        "entity_type | TEXT | 1 | - | 0",
                        "entity_value | TEXT | 1 | - | 0", "first_seen | TEXT | 1 | - | 0",
                        "last_seen | TEXT | 1 | - | 0",    "seen_count | INTEGER | 0 | 1 | 0",
                        "domains | TEXT | 0 | '[]' | 0",   "urls | TEXT | 0 | '[]' | 0"};
    QTest::newRow("scan_deltas")
        << "scan_deltas"
        << QStringList {"id | INTEGER | 0 | - | 1",          "query | TEXT | 0 | - | 0",
                        "created_at | TEXT | 1 | - | 0",     "new_emails | INTEGER | 0 | 0 | 0",
                        "new_phones | INTEGER | 0 | 0 | 0",  "new_addresses | INTEGER | 0 | 0 | 0",
                        "new_domains | INTEGER | 0 | 0 | 0", "delta_report | TEXT | 0 | - | 0"};
}

void TestEntityMemory::schema()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QCOMPARE(sq::table_columns(path(), table), columns);
    QVERIFY(sq::value(path(), "SELECT sql FROM sqlite_master WHERE name = ?", {table})
                .contains(QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT")));
}

void TestEntityMemory::unique_pair_and_table_order()
{
    QCOMPARE(sq::unique_constraints(path(), "entity_memory"),
             QStringList {"entity_type, entity_value"});
    QCOMPARE(sq::unique_constraints(path(), "scan_deltas"), QStringList {});
    QCOMPARE(sq::table_names(path()).mid(8), (QStringList {"entity_memory", "scan_deltas"}));
}

void TestEntityMemory::blank_value_writes_nothing_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("empty") << "";
    QTest::newRow("spaces") << "   ";
    QTest::newRow("tabs and line breaks") << " \t\n ";
}

void TestEntityMemory::blank_value_writes_nothing()
{
    QFETCH(QString, value);
    QCOMPARE(m_memory->remember("email", value, "https://x.fr", "x.fr"), false);
    QCOMPARE(entity_rows(), QList<QStringList> {});
}

void TestEntityMemory::first_sighting_takes_the_domain_from_the_url()
{
    QCOMPARE(m_memory->remember("email", "  camille@shop.fr \n", "https://www.Shop.FR/contact"),
             true);
    QCOMPARE(entity_rows(),
             (QList<QStringList> {{"email", "camille@shop.fr", "1", "[\"shop.fr\"]",
                                   "[\"https://www.Shop.FR/contact\"]"}}));
    const QList<QStringList> times
        = sq::rows(path(), "SELECT first_seen, last_seen FROM entity_memory");
    QVERIFY(TIMESTAMP_RE.match(times[0][0]).hasMatch());
    QCOMPARE(times[0][1], times[0][0]);
}

void TestEntityMemory::later_sightings_merge_domains_and_urls()
{
    m_memory->remember("email", "a@b.fr", "https://z.fr/contact", "z.fr");
    sq::execute(path(), "UPDATE entity_memory SET first_seen = ?, last_seen = ?", {OLD, OLD});

    QCOMPARE(m_memory->remember("email", "a@b.fr", "https://b.fr/mentions", "b.fr"), false);
    QCOMPARE(entity_rows(),
             (QList<QStringList> {{"email", "a@b.fr", "2", "[\"b.fr\", \"z.fr\"]",
                                   "[\"https://b.fr/mentions\", \"https://z.fr/contact\"]"}}));
    const QList<QStringList> times
        = sq::rows(path(), "SELECT first_seen, last_seen FROM entity_memory");
    QCOMPARE(times[0][0], OLD);
    QVERIFY(times[0][1] > OLD);

    QCOMPARE(m_memory->remember("email", "a@b.fr", "https://b.fr/mentions", "b.fr"), false);
    QCOMPARE(entity_rows(),
             (QList<QStringList> {{"email", "a@b.fr", "3", "[\"b.fr\", \"z.fr\"]",
                                   "[\"https://b.fr/mentions\", \"https://z.fr/contact\"]"}}));
}

void TestEntityMemory::given_domain_is_used_as_is()
{
    m_memory->remember("address", "1 rue A", "https://www.site.fr/", "Worker.Domain.FR");
    QCOMPARE(entity_rows().value(0).value(3), QStringLiteral("[\"Worker.Domain.FR\"]"));
}

void TestEntityMemory::kind_and_value_case_make_distinct_entities()
{
    QVERIFY(m_memory->remember("email", "a@b.fr"));
    QVERIFY(m_memory->remember("address", "a@b.fr"));
    QVERIFY(m_memory->remember("email", "A@b.fr"));
    QVERIFY(m_memory->remember("Email", "a@b.fr"));
    QVERIFY(!m_memory->remember("email", " a@b.fr"));
    QCOMPARE(entity_rows().size(), 4);
    QCOMPARE(entity_rows().value(0).value(2), QStringLiteral("2"));
}

void TestEntityMemory::sighting_without_url_or_domain()
{
    m_memory->remember("email", "a@b.fr");
    QCOMPARE(entity_rows(), (QList<QStringList> {{"email", "a@b.fr", "1", "[]", "[]"}}));
    m_memory->remember("email", "a@b.fr", "https://x.fr/p", "");
    m_memory->remember("email", "a@b.fr");
    QCOMPARE(entity_rows(),
             (QList<QStringList> {{"email", "a@b.fr", "3", "[\"x.fr\"]", "[\"https://x.fr/p\"]"}}));
    // A URL without a network location gives no domain.
    m_memory->remember("email", "c@d.fr", "contact-page", "");
    QCOMPARE(entity_rows().value(1),
             (QStringList {"email", "c@d.fr", "1", "[]", "[\"contact-page\"]"}));
}

void TestEntityMemory::unreadable_stored_list_keeps_only_the_new_item()
{
    m_memory->remember("email", "a@b.fr", "https://x.fr/p", "x.fr");
    sq::execute(path(),
                "UPDATE entity_memory SET domains = 'x.fr; y.fr', urls = NULL,"
                " seen_count = NULL");
    QCOMPARE(m_memory->remember("email", "a@b.fr", "https://y.fr/q", "y.fr"), false);
    QCOMPARE(entity_rows(),
             (QList<QStringList> {{"email", "a@b.fr", "1", "[\"y.fr\"]", "[\"https://y.fr/q\"]"}}));
}

void TestEntityMemory::snapshot_counts()
{
    QCOMPARE(m_memory->snapshot_counts().size(), 0);
    for (const char *email : {"a@x.fr", "b@x.fr", "c@x.fr"})
        m_memory->remember("email", email);
    m_memory->remember("address", "1 rue A");
    m_memory->remember("email", "a@x.fr");

    const QList<EntityTypeCount> counts = m_memory->snapshot_counts();
    QCOMPARE(counts.size(), 2);
    QCOMPARE(counts[0].entity_type, QStringLiteral("address"));
    QCOMPARE(counts[0].count, qint64(1));
    QCOMPARE(counts[1].entity_type, QStringLiteral("email"));
    QCOMPARE(counts[1].count, qint64(3));
}

void TestEntityMemory::list_entities_order_and_limit()
{
    for (const char *value : {"a", "b", "c", "d"})
        m_memory->remember("email", value);
    const auto set = [this](const char *value, const char *last_seen, const char *count) {
        sq::execute(path(),
                    "UPDATE entity_memory SET last_seen = ?, seen_count = ?"
                    " WHERE entity_value = ?",
                    {last_seen, count, value});
    };
    set("a", "2025-01-01T10:00:00", "2");
    set("b", "2025-01-01T10:00:00", "9");
    set("c", "2025-03-01T08:00:00", "1");
    set("d", "2024-12-31T23:59:59", "50");

    const auto values = [](const QList<EntityRecord> &entities) {
        QStringList names;
        for (const EntityRecord &entity : entities)
            names.append(entity.entity_value);
        return names;
    };
    QCOMPARE(values(m_memory->list_entities()), (QStringList {"c", "b", "a", "d"}));
    QCOMPARE(values(m_memory->list_entities(2)), (QStringList {"c", "b"}));

    m_memory->remember("address", " 3 rue C ", "https://www.ville.fr/plan", "");
    const EntityRecord newest = m_memory->list_entities(1).value(0);
    QCOMPARE(newest.entity_type, QStringLiteral("address"));
    QCOMPARE(newest.entity_value, QStringLiteral("3 rue C"));
    QVERIFY(TIMESTAMP_RE.match(newest.first_seen).hasMatch());
    QCOMPARE(newest.last_seen, newest.first_seen);
    QCOMPARE(newest.seen_count, qint64(1));
    QCOMPARE(newest.domains, QStringLiteral("[\"ville.fr\"]"));
    QCOMPARE(newest.urls, QStringLiteral("[\"https://www.ville.fr/plan\"]"));
}

void TestEntityMemory::deltas_newest_first_with_limit()
{
    for (int i = 1; i <= 55; ++i)
        m_memory->save_delta(QStringLiteral("terme %1").arg(i), i, 2, 3, 10,
                             QStringLiteral("Snapshot Memory 2.0 : {'email': %1}").arg(i));
    const QList<ScanDelta> deltas = m_memory->list_deltas();
    QCOMPARE(deltas.size(), 50);
    QCOMPARE(deltas.first().query, QStringLiteral("terme 55"));
    QCOMPARE(deltas.last().query, QStringLiteral("terme 6"));
    const ScanDelta &newest = deltas.first();
    QVERIFY(TIMESTAMP_RE.match(newest.created_at).hasMatch());
    QCOMPARE(newest.new_emails, qint64(55));
    QCOMPARE(newest.new_phones, qint64(2));
    QCOMPARE(newest.new_addresses, qint64(3));
    QCOMPARE(newest.new_domains, qint64(10));
    QCOMPARE(newest.delta_report, QStringLiteral("Snapshot Memory 2.0 : {'email': 55}"));
    QCOMPARE(m_memory->list_deltas(2).last().query, QStringLiteral("terme 54"));
}

QTEST_GUILESS_MAIN(TestEntityMemory)
#include "test_entity_memory.moc"
