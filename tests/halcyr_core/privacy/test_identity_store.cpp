#include "config.h"
#include "privacy/identity_store.h"
#include "support/file_permissions.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestIdentityStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults_until_saved();
    void values_come_back_as_typed_data();
    void values_come_back_as_typed();
    void a_later_save_replaces_the_identity();
    void unwritable_file_throws_and_keeps_the_defaults();
    void read_only_file_throws_and_keeps_the_saved_identity();
};

namespace {

void compare(const UserIdentity &actual, const UserIdentity &expected)
{
    QCOMPARE(actual.first_name, expected.first_name);
    QCOMPARE(actual.last_name, expected.last_name);
    QCOMPARE(actual.email, expected.email);
    QCOMPARE(actual.postal_address, expected.postal_address);
}

} // namespace

void TestIdentityStore::defaults_until_saved()
{
    QTemporaryDir dir;
    const IdentityStore store(dir.filePath(QStringLiteral("data/identity.ini")));
    QVERIFY(!store.is_saved());
    compare(store.identity(), {DEFAULT_USER_FIRSTNAME, QString(), DEFAULT_USER_EMAIL, QString()});
    QVERIFY(!QFile::exists(store.path()));
}

void TestIdentityStore::values_come_back_as_typed_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("accents and emoji") << QStringLiteral("Zoé 👩‍💻 Lefèvre-Ançel");
    QTest::newRow("INI syntax") << QStringLiteral("[identity]\nfirst_name=x ; # \\ \"q\" 'a' %41");
    QTest::newRow("markup and SQL") << QStringLiteral("<b>x</b> '); DROP TABLE t; --");
    QTest::newRow("lines and spaces") << QStringLiteral("  12 rue de la Paix\r\n75002 Paris  \n");
    QTest::newRow("empty") << QString();
    QTest::newRow("100,000 characters") << QString(100000, QChar(u'é'));
}

void TestIdentityStore::values_come_back_as_typed()
{
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data/identity.ini"));
    const UserIdentity typed {value, value + u'1', value + u'2', value + u'3'};
    IdentityStore(path).save(typed);

    const IdentityStore reopened(path);
    QVERIFY(reopened.is_saved());
    compare(reopened.saved_identity(), typed);
}

void TestIdentityStore::a_later_save_replaces_the_identity()
{
    QTemporaryDir dir;
    IdentityStore store(dir.filePath(QStringLiteral("identity.ini")));
    QSignalSpy changes(&store, &IdentityStore::changed);
    store.save({QStringLiteral("Jean"), QStringLiteral("Dupont"), QStringLiteral("j@d.fr"),
                QStringLiteral("Paris")});
    QCOMPARE(changes.size(), 1);
    store.save({QStringLiteral("Zoé"), QString(), QStringLiteral("z@l.fr"), QString()});
    QCOMPARE(changes.size(), 2);
    compare(store.identity(), {QStringLiteral("Zoé"), QString(), QStringLiteral("z@l.fr"), {}});
}

void TestIdentityStore::unwritable_file_throws_and_keeps_the_defaults()
{
    QTemporaryDir dir;
    // The file's place is taken by a folder, so it can never be written.
    const QString path = dir.filePath(QStringLiteral("identity.ini"));
    QVERIFY(QDir().mkpath(path));
    IdentityStore store(path);
    QSignalSpy changes(&store, &IdentityStore::changed);
    QVERIFY_THROWS_EXCEPTION(
        IdentityStoreError, store.save({QStringLiteral("Jean"), {}, QStringLiteral("j@d.fr"), {}}));
    QCOMPARE(changes.size(), 0);
    QVERIFY(!store.is_saved());
    compare(store.identity(), UserIdentity::defaults());
}

void TestIdentityStore::read_only_file_throws_and_keeps_the_saved_identity()
{
    QTemporaryDir dir;
    IdentityStore store(dir.filePath(QStringLiteral("identity.ini")));
    const UserIdentity saved {QStringLiteral("Jean"), QStringLiteral("Dupont"),
                              QStringLiteral("j@d.fr"), QString()};
    store.save(saved);
    {
        ReadOnlyFile read_only(store.path());
        FilePermissionsEnforced enforced;
        if (!FilePermissionsEnforced::write_refused(store.path()))
            QSKIP("file permissions cannot be enforced for this user");
        QVERIFY_THROWS_EXCEPTION(
            IdentityStoreError,
            store.save({QStringLiteral("Zoé"), {}, QStringLiteral("z@l.fr"), {}}));
        compare(store.identity(), saved);
    }
    compare(store.identity(), saved);
}

QTEST_APPLESS_MAIN(TestIdentityStore)
#include "test_identity_store.moc"
