// The watch's settings file: what it keeps, its defaults, its rights, and a save that fails.

#include "support/file_permissions.h"
#include "watch/watch_settings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

class TestWatchSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults_while_no_file();
    void round_trip_in_a_private_file();
    void next_watch_follows_the_last_or_the_activation();
    void unknown_frequency_is_the_default();
    void save_where_no_folder_can_be_made_throws();
    void failed_save_keeps_the_stored_values();
};

namespace {

WatchSettings sample()
{
    WatchSettings settings;
    settings.identifiers = {QStringLiteral("zoé@exemple.fr"), QStringLiteral("Zoé O'Neil, \"Z\""),
                            QStringLiteral("06 12 34 56 78")};
    settings.frequency = WatchFrequency::Monthly;
    settings.active = true;
    settings.activated = QDateTime(QDate(2027, 1, 31), QTime(8, 15, 0));
    settings.last_watch = QDateTime(QDate(2027, 2, 28), QTime(23, 59, 30));
    return settings;
}

} // namespace

void TestWatchSettings::defaults_while_no_file()
{
    QTemporaryDir dir;
    const WatchSettings settings
        = WatchSettings::load(dir.filePath(QStringLiteral("data/watch.ini")));
    QVERIFY(settings.identifiers.isEmpty());
    QCOMPARE(settings.frequency, WatchFrequency::Weekly);
    QVERIFY(!settings.active);
    QVERIFY(!settings.activated.isValid());
    QVERIFY(!settings.last_watch.isValid());
    QVERIFY(!settings.next_watch().isValid());
}

void TestWatchSettings::round_trip_in_a_private_file()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data/watch.ini"));
    sample().save(path);
    const WatchSettings loaded = WatchSettings::load(path);
    QCOMPARE(loaded.identifiers, sample().identifiers);
    QCOMPARE(loaded.frequency, WatchFrequency::Monthly);
    QVERIFY(loaded.active);
    QCOMPARE(loaded.activated, sample().activated);
    QCOMPARE(loaded.last_watch, sample().last_watch);
    QCOMPARE(QFile::permissions(path) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
    // Saved again inactive, without a last watch: nothing of the first save is left.
    WatchSettings off;
    off.identifiers = {QStringLiteral("pseudo")};
    off.save(path);
    const WatchSettings reloaded = WatchSettings::load(path);
    QCOMPARE(reloaded.identifiers, QStringList {QStringLiteral("pseudo")});
    QCOMPARE(reloaded.frequency, WatchFrequency::Weekly);
    QVERIFY(!reloaded.active);
    QVERIFY(!reloaded.last_watch.isValid());
    // What another program reads: the frequency's word, the dates in UTC.
    const QSettings file(path, QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("watch/frequency")).toString(), QStringLiteral("weekly"));
}

void TestWatchSettings::next_watch_follows_the_last_or_the_activation()
{
    WatchSettings settings = sample();
    QCOMPARE(settings.next_watch(), QDateTime(QDate(2027, 3, 28), QTime(23, 59, 30)));
    settings.last_watch = {};
    QCOMPARE(settings.next_watch(), QDateTime(QDate(2027, 2, 28), QTime(8, 15, 0)));
    settings.frequency = WatchFrequency::Daily;
    QCOMPARE(settings.next_watch(), QDateTime(QDate(2027, 2, 1), QTime(8, 15, 0)));
    settings.active = false;
    QVERIFY(!settings.next_watch().isValid());
}

void TestWatchSettings::unknown_frequency_is_the_default()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("watch.ini"));
    {
        QSettings file(path, QSettings::IniFormat);
        file.setValue(QStringLiteral("watch/frequency"), QStringLiteral("hourly"));
        file.setValue(QStringLiteral("watch/last_watch"), QStringLiteral("pas une date"));
    }
    const WatchSettings settings = WatchSettings::load(path);
    QCOMPARE(settings.frequency, WatchFrequency::Weekly);
    QVERIFY(!settings.last_watch.isValid());
}

void TestWatchSettings::save_where_no_folder_can_be_made_throws()
{
    QTemporaryDir dir;
    // "data" is a file: no folder can be made there, whoever runs the test.
    QFile blocker(dir.filePath(QStringLiteral("data")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = dir.filePath(QStringLiteral("data/watch.ini"));
    try {
        sample().save(path);
        QFAIL("the save went through");
    } catch (const std::runtime_error &error) {
        QVERIFY2(QString::fromUtf8(error.what())
                     .startsWith(QStringLiteral("Impossible de créer le fichier de surveillance ")),
                 error.what());
    }
    QVERIFY(WatchSettings::load(path).identifiers.isEmpty());
}

void TestWatchSettings::failed_save_keeps_the_stored_values()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    const QString path = folder + QStringLiteral("/watch.ini");
    sample().save(path);
    // Neither the file nor its folder can be written: QSettings can neither replace the file
    // nor write into it.
    const ReadOnlyFile read_only_file(path);
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    const FilePermissionsEnforced enforced;
    if (!FilePermissionsEnforced::write_refused(path)) {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QSKIP("this user writes read-only files");
    }
    WatchSettings changed;
    changed.identifiers = {QStringLiteral("autre")};
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, changed.save(path));
    QCOMPARE(WatchSettings::load(path).identifiers, sample().identifiers);
    QVERIFY(WatchSettings::load(path).active);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QTEST_GUILESS_MAIN(TestWatchSettings)
#include "test_watch_settings.moc"
