#include "database/database_manager.h"
#include "intelligence/entity_memory.h"
#include "intelligence/scan_news.h"
#include "support/temp_workdir.h"

#include <QtTest>

#include <memory>

class TestScanNews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void empty_database_has_no_news();
    void first_scan_brings_everything_it_found();
    void repeated_scan_brings_nothing_then_one_gained_address();
    void values_known_before_the_scan_are_not_new();
    void later_rows_stay_out_of_an_earlier_scan();

private:
    struct Found
    {
        QStringList emails;
        QStringList phones;
        QStringList addresses;
    };
    // Records the contacts as the scan does and returns the values it finds new.
    ScanNewValues scan(const Found &found) const;
    void record(const Found &found) const;

    std::unique_ptr<TempWorkdir> workdir;
    std::unique_ptr<DatabaseManager> db;
    std::unique_ptr<EntityMemory> entities;
    std::unique_ptr<ScanNews> news;
};

namespace {

const QString PAGE = QStringLiteral("http://127.0.0.1:8080/contact");
const QString DOMAIN = QStringLiteral("127.0.0.1:8080");

} // namespace

void TestScanNews::init()
{
    workdir = std::make_unique<TempWorkdir>();
    db = std::make_unique<DatabaseManager>(QStringLiteral("data/test.sqlite3"));
    entities = std::make_unique<EntityMemory>(*db);
    news = std::make_unique<ScanNews>(*db);
}

void TestScanNews::cleanup()
{
    news.reset();
    entities.reset();
    db.reset();
    workdir.reset();
}

void TestScanNews::record(const Found &found) const
{
    for (const QString &email : found.emails) {
        db->add_collected_email(email, PAGE, DOMAIN);
        entities->remember(QStringLiteral("email"), email, PAGE, DOMAIN);
    }
    for (const QString &phone : found.phones)
        db->add_collected_phone(phone, PAGE, DOMAIN);
    for (const QString &address : found.addresses) {
        db->add_collected_address(address, PAGE, DOMAIN);
        entities->remember(QStringLiteral("address"), address, PAGE, DOMAIN);
    }
}

ScanNewValues TestScanNews::scan(const Found &found) const
{
    const ScanMark start = news->mark();
    record(found);
    return news->between(start, news->mark());
}

void TestScanNews::empty_database_has_no_news()
{
    const ScanNewValues none = scan({});
    QCOMPARE(none.total(), 0);
}

void TestScanNews::first_scan_brings_everything_it_found()
{
    const ScanNewValues first = scan({{"z@x.fr", "a@x.fr", "a@x.fr"},
                                      {"06 12 34 56 78", "01 23 45 67 89", "06 12 34 56 78"},
                                      {"2 rue B", "1 rue A"}});
    QCOMPARE(first.emails, QStringList({"a@x.fr", "z@x.fr"}));
    QCOMPARE(first.phones, QStringList({"01 23 45 67 89", "06 12 34 56 78"}));
    QCOMPARE(first.addresses, QStringList({"1 rue A", "2 rue B"}));
    QCOMPARE(first.total(), 6);
}

// The two scans run well within one second of each other, as two quick scans of an
// unchanged loopback site do, so their rows share first_seen and created_at.
void TestScanNews::repeated_scan_brings_nothing_then_one_gained_address()
{
    const Found page {{"camille@x.fr"}, {"06 12 34 56 78"}, {"1 rue A"}};
    QCOMPARE(scan(page).total(), 3);
    QCOMPARE(scan(page).total(), 0);

    Found grown = page;
    grown.addresses << QStringLiteral("2 rue B");
    const ScanNewValues third = scan(grown);
    QCOMPARE(third.addresses, QStringList({"2 rue B"}));
    QCOMPARE(third.total(), 1);
}

void TestScanNews::values_known_before_the_scan_are_not_new()
{
    record({{"old@x.fr"}, {"06 12 34 56 78"}, {"1 rue A"}});
    // A value of another kind under the same text is still new as that kind.
    const ScanNewValues later
        = scan({{"old@x.fr", "new@x.fr"}, {"06 12 34 56 78"}, {"1 rue A", "old@x.fr"}});
    QCOMPARE(later.emails, QStringList({"new@x.fr"}));
    QCOMPARE(later.phones, QStringList());
    QCOMPARE(later.addresses, QStringList({"old@x.fr"}));
}

void TestScanNews::later_rows_stay_out_of_an_earlier_scan()
{
    const ScanMark start = news->mark();
    record({{"a@x.fr"}, {"06 12 34 56 78"}, {}});
    const ScanMark end = news->mark();
    record({{"b@x.fr"}, {"01 23 45 67 89"}, {"1 rue A"}});
    // A value of a kind the news does not read is not counted.
    entities->remember(QStringLiteral("domain"), QStringLiteral("x.fr"), PAGE);

    const ScanNewValues earlier = news->between(start, end);
    QCOMPARE(earlier.emails, QStringList({"a@x.fr"}));
    QCOMPARE(earlier.phones, QStringList({"06 12 34 56 78"}));
    QCOMPARE(earlier.addresses, QStringList());
    QCOMPARE(news->between(end, news->mark()).total(), 3);
}

QTEST_GUILESS_MAIN(TestScanNews)
#include "test_scan_news.moc"
