#include "database/database_manager.h"
#include "intelligence/domain_memory.h"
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

class TestDomainMemory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void schema_data();
    void schema();
    void tables_follow_the_database_tables();

    void domain_from_url_data();
    void domain_from_url();
    void profile_score_data();
    void profile_score();

    void empty_domain_writes_nothing();
    void search_engines_are_never_profiled();
    void a_record_may_leave_the_scan_count();
    void first_upsert_creates_the_profile();
    void same_upsert_again_counts_without_changing_lists();
    void upsert_merges_lists_and_raises_flags();
    void flags_and_confidence_never_go_down();
    void all_conditions_cap_confidence_at_100();
    void empty_values_are_not_stored_nor_scored();
    void domain_keys_are_case_sensitive();
    void unreadable_stored_list_is_replaced_by_new_values();
    void null_columns_count_as_empty();
    void batch_stores_what_the_upserts_in_turn_store();
    void failing_batch_writes_nothing();

    void list_profiles_order_and_limit();
    void get_profile_returns_notes_or_nothing();
    void snapshots_newest_first_with_limit();

private:
    std::unique_ptr<TempWorkdir> m_workdir;
    std::unique_ptr<DatabaseManager> m_db;
    std::unique_ptr<DomainMemory> m_memory;
    QString path() const { return m_db->db_path(); }
    QStringList profile_row(const QString &domain) const;
};

void TestDomainMemory::init()
{
    m_workdir = std::make_unique<TempWorkdir>();
    m_db = std::make_unique<DatabaseManager>(QStringLiteral("data/test.sqlite3"));
    m_memory = std::make_unique<DomainMemory>(*m_db);
}

void TestDomainMemory::cleanup()
{
    m_memory.reset();
    m_db.reset();
    m_workdir.reset();
}

// scan_count, emails, phones, addresses, urls, rgpd, dpo, contact, confidence.
QStringList TestDomainMemory::profile_row(const QString &domain) const
{
    return sq::rows(path(),
                    "SELECT scan_count, emails, phones, addresses, urls, rgpd_found, dpo_found,"
                    " contact_found, confidence FROM domain_profiles WHERE domain = ?",
                    {domain})
        .value(0);
}

void TestDomainMemory::schema_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");

    QTest::newRow("domain_profiles") << "domain_profiles"
                                     << QStringList {"domain | TEXT | 0 | - | 1",
                                                     "first_seen | TEXT | 0 | - | 0",
                                                     "last_seen | TEXT | 0 | - | 0",
                                                     "scan_count | INTEGER | 0 | 0 | 0",
                                                     "emails | TEXT | 0 | '[]' | 0",
                                                     "phones | TEXT | 0 | '[]' | 0",
                                                     "addresses | TEXT | 0 | '[]' | 0",
                                                     "urls | TEXT | 0 | '[]' | 0",
                                                     "rgpd_found | INTEGER | 0 | 0 | 0",
                                                     "dpo_found | INTEGER | 0 | 0 | 0",
                                                     "contact_found | INTEGER | 0 | 0 | 0",
                                                     "confidence | INTEGER | 0 | 0 | 0",
                                                     "notes | TEXT | 0 | '' | 0"};
    QTest::newRow("scan_snapshots") << "scan_snapshots"
                                    << QStringList {"id | INTEGER | 0 | - | 1",
                                                    "query | TEXT | 0 | - | 0",
                                                    "created_at | TEXT | 0 | - | 0",
                                                    "total_urls | INTEGER | 0 | 0 | 0",
                                                    "total_emails | INTEGER | 0 | 0 | 0",
                                                    "total_phones | INTEGER | 0 | 0 | 0",
                                                    "total_addresses | INTEGER | 0 | 0 | 0",
                                                    "high_priority | INTEGER | 0 | 0 | 0",
                                                    "summary | TEXT | 0 | - | 0"};
}

void TestDomainMemory::schema()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QCOMPARE(sq::table_columns(path(), table), columns);
    QCOMPARE(sq::unique_constraints(path(), table), QStringList {});
}

void TestDomainMemory::tables_follow_the_database_tables()
{
    const QStringList names = sq::table_names(path());
    QCOMPARE(names.mid(8), (QStringList {"domain_profiles", "scan_snapshots"}));
    QVERIFY(sq::value(path(), "SELECT sql FROM sqlite_master WHERE name = 'scan_snapshots'")
                .contains(QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT")));
    DomainMemory again(*m_db);
    QCOMPARE(sq::table_names(path()), names);
}

void TestDomainMemory::domain_from_url_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("domain");

    QTest::newRow("leading www.") << "https://www.example.com/contact"
                                  << "example.com";
    QTest::newRow("lower-cased") << "https://Shop.Example.FR/"
                                 << "shop.example.fr";
    QTest::newRow("www. after another label") << "https://shop.www.example.com"
                                              << "shop.example.com";
    QTest::newRow("upper-case WWW. kept, lower-cased") << "https://WWW.Example.com"
                                                       << "www.example.com";
    QTest::newRow("user information dropped, port kept")
        << "https://user:pw@www.host.fr:8080/p?q=1#f"
        << "host.fr:8080";
    QTest::newRow("query right after host") << "https://host.fr?next=//other.fr"
                                            << "host.fr";
    QTest::newRow("fragment right after host") << "https://host.fr#//other.fr"
                                               << "host.fr";
    QTest::newRow("scheme-relative") << "//www.cdn.fr/lib.js"
                                     << "cdn.fr";
    QTest::newRow("no //") << "example.com/page"
                           << "";
    QTest::newRow("mailto") << "mailto:contact@www.example.fr"
                            << "";
    QTest::newRow("// not right after the scheme") << "https:/x//y.fr"
                                                   << "";
    QTest::newRow("digit cannot start a scheme") << "1http://x.fr"
                                                 << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("IPv6 host") << "http://[::1]:8080/x"
                               << "[::1]:8080";
    QTest::newRow("unbalanced bracket") << "http://[::1/x"
                                        << "";
}

void TestDomainMemory::domain_from_url()
{
    QFETCH(QString, url);
    QFETCH(QString, domain);
    QCOMPARE(DomainMemory::domain_from_url(url), domain);
}

void TestDomainMemory::profile_score_data()
{
    QTest::addColumn<QStringList>("emails");
    QTest::addColumn<QStringList>("phones");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<int>("score");

    const QStringList none;
    QTest::newRow("nothing") << none << none << none << none << 0;
    QTest::newRow("e-mail") << QStringList {"a@b.fr"} << none << none << none << 30;
    QTest::newRow("phone") << none << QStringList {"01 02 03 04 05"} << none << none << 20;
    QTest::newRow("address") << none << none << QStringList {"1 rue A"} << none << 20;
    QTest::newRow("rgpd") << none << none << none << QStringList {"https://x.fr/RGPD"} << 15;
    QTest::newRow("privacy") << none << none << none << QStringList {"https://x.fr/privacy"} << 15;
    QTest::newRow("confidentialite")
        << none << none << none << QStringList {"https://x.fr/confidentialite"} << 15;
    QTest::newRow("accented confidentialité")
        << none << none << none << QStringList {"https://x.fr/Confidentialité"} << 15;
    QTest::newRow("percent-encoded accent does not match")
        << none << none << none << QStringList {"https://x.fr/confidentialit%C3%A9"} << 0;
    QTest::newRow("two privacy words count once")
        << none << none << none << QStringList {"https://x.fr/rgpd", "https://x.fr/privacy"} << 15;
    QTest::newRow("dpo") << none << none << none << QStringList {"https://x.fr/DPO"} << 10;
    QTest::newRow("contact") << none << none << none << QStringList {"https://x.fr/contact"} << 10;
    QTest::newRow("words in e-mails do not count")
        << QStringList {"contact.rgpd.dpo@x.fr"} << none << none << none << 30;
    QTest::newRow("e-mail and contact page")
        << QStringList {"a@b.fr"} << none << none << QStringList {"https://x.fr/contact"} << 40;
    QTest::newRow("all six give 100, not 105")
        << QStringList {"a@b.fr"} << QStringList {"01"} << QStringList {"1 rue A"}
        << QStringList {"https://x.fr/rgpd", "https://x.fr/dpo", "https://x.fr/contact"} << 100;
}

void TestDomainMemory::profile_score()
{
    QFETCH(QStringList, emails);
    QFETCH(QStringList, phones);
    QFETCH(QStringList, addresses);
    QFETCH(QStringList, urls);
    QFETCH(int, score);
    QCOMPARE(DomainMemory::profile_score("contact-rgpd.fr", emails, phones, addresses, urls),
             score);
}

void TestDomainMemory::empty_domain_writes_nothing()
{
    m_memory->upsert_domain("", {"https://x.fr/contact"}, {"a@x.fr"});
    QCOMPARE(sq::value(path(), "SELECT COUNT(*) FROM domain_profiles"), QStringLiteral("0"));
}

void TestDomainMemory::search_engines_are_never_profiled()
{
    m_memory->upsert_domain("google.com", {"https://www.google.com/search?q=x"}, {"a@b.fr"});
    m_memory->upsert_domains({{"bing.com", {"https://www.bing.com/"}, {}, {}, {}},
                              {"site.fr", {"https://site.fr/"}, {}, {}, {}}});
    QCOMPARE(sq::column(path(), "SELECT domain FROM domain_profiles"), QStringList {"site.fr"});

    // Profiles an older file holds are left there, and neither listed nor given.
    sq::execute(path(),
                "INSERT INTO domain_profiles (domain, first_seen, last_seen, confidence)"
                " VALUES ('duckduckgo.com', 'x', 'x', 100), ('clubbing.fr', 'x', 'x', 90)");
    QStringList listed;
    for (const DomainProfile &profile : m_memory->list_profiles(2))
        listed.append(profile.domain);
    QCOMPARE(listed, (QStringList {"clubbing.fr", "site.fr"}));
    QVERIFY(!m_memory->get_profile("duckduckgo.com"));
    QVERIFY(m_memory->get_profile("clubbing.fr"));
    QCOMPARE(sq::value(path(), "SELECT COUNT(*) FROM domain_profiles"), QStringLiteral("3"));
}

void TestDomainMemory::a_record_may_leave_the_scan_count()
{
    m_memory->upsert_domains(
        {{"site.fr", {"https://site.fr/contact"}, {"a@site.fr"}, {}, {}},
         {"site.fr", {"https://site.fr/dpo"}, {"dpo@site.fr"}, {}, {}, false}});
    m_memory->upsert_domains({{"site.fr", {}, {}, {}, {"1 rue A, 75001 Paris"}, false}});
    QCOMPARE(profile_row("site.fr").value(0), QStringLiteral("1"));
    QCOMPARE(profile_row("site.fr").value(1), QStringLiteral("[\"a@site.fr\", \"dpo@site.fr\"]"));
}

void TestDomainMemory::first_upsert_creates_the_profile()
{
    m_memory->upsert_domain("example.fr", {"https://example.fr/contact"}, {"info@example.fr"});

    QCOMPARE(profile_row("example.fr"),
             (QStringList {"1", "[\"info@example.fr\"]", "[]", "[]",
                           "[\"https://example.fr/contact\"]", "0", "0", "1", "40"}));
    const QList<QStringList> times
        = sq::rows(path(), "SELECT first_seen, last_seen, notes FROM domain_profiles");
    QVERIFY(TIMESTAMP_RE.match(times[0][0]).hasMatch());
    QCOMPARE(times[0][1], times[0][0]);
    QCOMPARE(times[0][2], QString());
}

void TestDomainMemory::same_upsert_again_counts_without_changing_lists()
{
    m_memory->upsert_domain("example.fr", {"https://example.fr/contact"}, {"info@example.fr"});
    sq::execute(path(), "UPDATE domain_profiles SET first_seen = ?, last_seen = ?", {OLD, OLD});
    m_memory->upsert_domain("example.fr", {"https://example.fr/contact"}, {"info@example.fr"});

    QCOMPARE(profile_row("example.fr"),
             (QStringList {"2", "[\"info@example.fr\"]", "[]", "[]",
                           "[\"https://example.fr/contact\"]", "0", "0", "1", "40"}));
    const QList<QStringList> times
        = sq::rows(path(), "SELECT first_seen, last_seen FROM domain_profiles");
    QCOMPARE(times[0][0], OLD);
    QVERIFY(times[0][1] > OLD);
    QVERIFY(TIMESTAMP_RE.match(times[0][1]).hasMatch());
}

void TestDomainMemory::upsert_merges_lists_and_raises_flags()
{
    m_memory->upsert_domain("x.fr", {"https://x.fr/contact"}, {"b@x.fr"});
    m_memory->upsert_domain("x.fr", {"https://x.fr/mentions-rgpd", "https://x.fr/contact"},
                            {"a@x.fr", "b@x.fr"}, {}, {"2 rue B"});
    m_memory->upsert_domain("x.fr", {}, {}, {}, {"1 rue A"});

    QCOMPARE(profile_row("x.fr"),
             (QStringList {"3", "[\"a@x.fr\", \"b@x.fr\"]", "[]", "[\"1 rue A\", \"2 rue B\"]",
                           "[\"https://x.fr/contact\", \"https://x.fr/mentions-rgpd\"]", "1", "0",
                           "1", "75"}));
}

void TestDomainMemory::flags_and_confidence_never_go_down()
{
    m_memory->upsert_domain("x.fr", {"https://x.fr/dpo"}, {}, {"01"});
    m_memory->upsert_domain("x.fr", {"https://x.fr/accueil"});
    m_memory->upsert_domain("x.fr");
    QCOMPARE(
        profile_row("x.fr"),
        (QStringList {"3", "[]", "[\"01\"]", "[]",
                      "[\"https://x.fr/accueil\", \"https://x.fr/dpo\"]", "0", "1", "0", "30"}));
}

void TestDomainMemory::all_conditions_cap_confidence_at_100()
{
    m_memory->upsert_domain("x.fr", {"https://x.fr/rgpd-dpo-contact"}, {"a@x.fr"}, {"01"},
                            {"1 rue A"});
    QCOMPARE(profile_row("x.fr").value(8), QStringLiteral("100"));
    m_memory->upsert_domain("x.fr", {"https://x.fr/privacy"});
    QCOMPARE(profile_row("x.fr").mid(5), (QStringList {"1", "1", "1", "100"}));
}

void TestDomainMemory::empty_values_are_not_stored_nor_scored()
{
    m_memory->upsert_domain("x.fr", {""}, {""}, {""}, {""});
    QCOMPARE(profile_row("x.fr"), (QStringList {"1", "[]", "[]", "[]", "[]", "0", "0", "0", "0"}));
    m_memory->upsert_domain("x.fr", {}, {""});
    QCOMPARE(profile_row("x.fr").value(8), QStringLiteral("0"));
}

void TestDomainMemory::domain_keys_are_case_sensitive()
{
    m_memory->upsert_domain("Example.fr", {}, {"a@example.fr"});
    m_memory->upsert_domain("example.fr", {}, {"b@example.fr"});
    QCOMPARE(sq::rows(path(),
                      "SELECT domain, scan_count, emails FROM domain_profiles"
                      " ORDER BY domain"),
             (QList<QStringList> {{"Example.fr", "1", "[\"a@example.fr\"]"},
                                  {"example.fr", "1", "[\"b@example.fr\"]"}}));
    QVERIFY(!m_memory->get_profile("EXAMPLE.FR").has_value());
}

void TestDomainMemory::unreadable_stored_list_is_replaced_by_new_values()
{
    m_memory->upsert_domain("x.fr", {"https://x.fr/contact"}, {"old@x.fr"});
    sq::execute(path(),
                "UPDATE domain_profiles SET emails = 'old@x.fr, other@x.fr',"
                " urls = '[\"https://x.fr/contact\"'");
    m_memory->upsert_domain("x.fr", {}, {"new@x.fr"});
    // The broken URL list reads as empty, so the contact flag and its points are lost.
    QCOMPARE(profile_row("x.fr"),
             (QStringList {"2", "[\"new@x.fr\"]", "[]", "[]", "[]", "0", "0", "0", "30"}));
}

void TestDomainMemory::null_columns_count_as_empty()
{
    m_memory->upsert_domain("x.fr", {"https://x.fr/"}, {"a@x.fr"});
    sq::execute(path(), "UPDATE domain_profiles SET emails = NULL, phones = '', scan_count = NULL");
    m_memory->upsert_domain("x.fr", {}, {}, {"01"});
    QCOMPARE(
        profile_row("x.fr"),
        (QStringList {"1", "[]", "[\"01\"]", "[]", "[\"https://x.fr/\"]", "0", "0", "0", "20"}));
}

void TestDomainMemory::batch_stores_what_the_upserts_in_turn_store()
{
    const QList<DomainMemory::Upsert> upserts {
        {"x.fr", {"https://x.fr/b"}, {"b@x.fr"}, {}, {}},
        {"new.fr", {"https://new.fr/contact"}, {}, {}, {}},
        {"", {"https://lost.fr/rgpd"}, {"lost@x.fr"}, {}, {}},
        {"X.fr", {"https://X.fr/"}, {}, {}, {}},
        {"x.fr", {"https://x.fr/a", "https://x.fr/b"}, {"a@x.fr", ""}, {}, {"1 rue A"}},
        {"new.fr", {"https://new.fr/dpo"}, {}, {"01 02 03 04 05"}, {}},
        {"broken.fr", {}, {"new@broken.fr"}, {}, {}},
        {"x.fr", {}, {}, {}, {}},
    };
    const auto seed = [](DomainMemory &memory, const QString &path) {
        memory.upsert_domain("x.fr", {"https://x.fr/privacy"}, {"c@x.fr"});
        memory.upsert_domain("broken.fr", {"https://broken.fr/"}, {"old@broken.fr"});
        sq::execute(path,
                    "UPDATE domain_profiles SET emails = 'old@broken.fr'"
                    " WHERE domain = 'broken.fr'");
    };
    const QString columns
        = QStringLiteral("SELECT domain, scan_count, emails, phones, addresses, urls,"
                         " rgpd_found, dpo_found, contact_found, confidence FROM domain_profiles"
                         " ORDER BY domain");

    seed(*m_memory, path());
    for (const DomainMemory::Upsert &upsert : upserts)
        m_memory->upsert_domain(upsert.domain, upsert.urls, upsert.emails, upsert.phones,
                                upsert.addresses);
    const QList<QStringList> one_by_one = sq::rows(path(), columns);

    DatabaseManager other_db(QStringLiteral("data/batch.sqlite3"));
    DomainMemory other(other_db);
    seed(other, other_db.db_path());
    other.upsert_domains(upserts);

    QCOMPARE(sq::rows(other_db.db_path(), columns), one_by_one);
    QCOMPARE(one_by_one,
             (QList<QList<QString>> {
                 {"X.fr", "1", "[]", "[]", "[]", "[\"https://X.fr/\"]", "0", "0", "0", "0"},
                 {"broken.fr", "2", "[\"new@broken.fr\"]", "[]", "[]", "[\"https://broken.fr/\"]",
                  "0", "0", "0", "30"},
                 {"new.fr", "2", "[]", "[\"01 02 03 04 05\"]", "[]",
                  "[\"https://new.fr/contact\", \"https://new.fr/dpo\"]", "0", "1", "1", "40"},
                 {"x.fr", "4", "[\"a@x.fr\", \"b@x.fr\", \"c@x.fr\"]", "[]", "[\"1 rue A\"]",
                  "[\"https://x.fr/a\", \"https://x.fr/b\", \"https://x.fr/privacy\"]", "1", "0",
                  "0", "65"},
             }));
}

void TestDomainMemory::failing_batch_writes_nothing()
{
    m_memory->upsert_domain("x.fr", {"https://x.fr/"});
    sq::execute(path(),
                "CREATE TRIGGER refuse BEFORE INSERT ON domain_profiles"
                " WHEN NEW.domain = 'refused.fr' BEGIN SELECT RAISE(ABORT, 'refusé'); END");
    const QList<QStringList> before = sq::rows(path(), "SELECT * FROM domain_profiles");

    const QList<DomainMemory::Upsert> upserts {{"x.fr", {"https://x.fr/contact"}, {}, {}, {}},
                                               {"a.fr", {"https://a.fr/"}, {}, {}, {}},
                                               {"refused.fr", {}, {}, {}, {}}};
    QVERIFY_THROWS_EXCEPTION(SqliteError, m_memory->upsert_domains(upserts));
    QCOMPARE(sq::rows(path(), "SELECT * FROM domain_profiles"), before);
}

void TestDomainMemory::list_profiles_order_and_limit()
{
    for (const char *domain : {"a.fr", "b.fr", "c.fr", "d.fr"})
        m_memory->upsert_domain(domain);
    sq::execute(path(),
                "UPDATE domain_profiles SET confidence = 40, last_seen ="
                " '2025-01-01T10:00:00' WHERE domain = 'a.fr'");
    sq::execute(path(),
                "UPDATE domain_profiles SET confidence = 40, last_seen ="
                " '2025-02-01T09:00:00' WHERE domain = 'b.fr'");
    sq::execute(path(),
                "UPDATE domain_profiles SET confidence = 70, last_seen ="
                " '2024-06-01T00:00:00' WHERE domain = 'c.fr'");
    sq::execute(path(),
                "UPDATE domain_profiles SET confidence = 40, last_seen ="
                " '2025-01-01T09:59:59' WHERE domain = 'd.fr'");

    const auto domains = [](const QList<DomainProfile> &profiles) {
        QStringList names;
        for (const DomainProfile &profile : profiles)
            names.append(profile.domain);
        return names;
    };
    QCOMPARE(domains(m_memory->list_profiles()), (QStringList {"c.fr", "b.fr", "a.fr", "d.fr"}));
    QCOMPARE(domains(m_memory->list_profiles(2)), (QStringList {"c.fr", "b.fr"}));

    m_memory->upsert_domain("e.fr", {"https://e.fr/rgpd"}, {"x@e.fr"});
    const DomainProfile top = m_memory->list_profiles(1).value(0);
    QCOMPARE(top.domain, QStringLiteral("c.fr"));
    const DomainProfile e = m_memory->list_profiles().value(1);
    QCOMPARE(e.domain, QStringLiteral("e.fr"));
    QCOMPARE(e.confidence, 45);
    QCOMPARE(e.scan_count, qint64(1));
    QCOMPARE(e.emails, QStringLiteral("[\"x@e.fr\"]"));
    QCOMPARE(e.phones, QStringLiteral("[]"));
    QCOMPARE(e.addresses, QStringLiteral("[]"));
    QCOMPARE(e.urls, QStringLiteral("[\"https://e.fr/rgpd\"]"));
    QVERIFY(e.rgpd_found && !e.dpo_found && !e.contact_found);
    QVERIFY(TIMESTAMP_RE.match(e.last_seen).hasMatch());
}

void TestDomainMemory::get_profile_returns_notes_or_nothing()
{
    QVERIFY(!m_memory->get_profile("x.fr").has_value());
    m_memory->upsert_domain("x.fr", {"https://x.fr/contact"});
    std::optional<FullDomainProfile> profile = m_memory->get_profile("x.fr");
    QVERIFY(profile.has_value());
    QCOMPARE(profile->domain, QStringLiteral("x.fr"));
    QCOMPARE(profile->confidence, 10);
    QVERIFY(profile->contact_found);
    QCOMPARE(profile->notes, QString());

    sq::execute(path(), "UPDATE domain_profiles SET notes = 'à vérifier'");
    QCOMPARE(m_memory->get_profile("x.fr")->notes, QStringLiteral("à vérifier"));
}

void TestDomainMemory::snapshots_newest_first_with_limit()
{
    for (int i = 1; i <= 60; ++i)
        m_memory->save_snapshot(QStringLiteral("scan %1").arg(i), i, 2 * i, 3, 4, 5,
                                QStringLiteral("résumé %1").arg(i));
    const QList<ScanSnapshot> snapshots = m_memory->list_snapshots();
    QCOMPARE(snapshots.size(), 50);
    QCOMPARE(snapshots.first().query, QStringLiteral("scan 60"));
    QCOMPARE(snapshots.last().query, QStringLiteral("scan 11"));
    const ScanSnapshot &newest = snapshots.first();
    QVERIFY(TIMESTAMP_RE.match(newest.created_at).hasMatch());
    QCOMPARE(newest.total_urls, qint64(60));
    QCOMPARE(newest.total_emails, qint64(120));
    QCOMPARE(newest.total_phones, qint64(3));
    QCOMPARE(newest.total_addresses, qint64(4));
    QCOMPARE(newest.high_priority, qint64(5));
    QCOMPARE(newest.summary, QStringLiteral("résumé 60"));
    QCOMPARE(m_memory->list_snapshots(3).last().query, QStringLiteral("scan 58"));
}

QTEST_GUILESS_MAIN(TestDomainMemory)
#include "test_domain_memory.moc"
