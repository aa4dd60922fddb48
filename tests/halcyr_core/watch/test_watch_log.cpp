// The log of watches: one line per watch, appended to a private file, read back from its end.

#include "watch/watch_log.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

// Checks the text of a log line, then the file that holds such lines. The first test spells the
// expected line out in full; the later ones build their expected lines with WatchLog::line() and
// look only at appending and reading back. Each file test works in its own temporary folder, with
// the log in a `logs` subfolder that does not exist at first.
class TestWatchLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void line_says_when_what_and_how_it_ended();
    void appends_to_a_private_file_and_reads_the_last_lines();
    void nothing_to_read_while_missing();
    void append_where_no_folder_can_be_made_throws();
};

void TestWatchLog::line_says_when_what_and_how_it_ended()
{
    // Five different numbers, so that two counts swapped in the line would show.
    WatchCounts counts;
    counts.new_pages = 3;
    counts.reappeared = 1;
    counts.removals_verified = 2;
    counts.still_shown = 4;
    counts.late_requests = 5;
    // The line break in the second identifier must come out as a space, or one watch would take
    // two lines. Its "%1" must come out as it is, not be taken for a placeholder when the line is
    // filled in.
    QCOMPARE(WatchLog::line(QDateTime(QDate(2027, 1, 2), QTime(6, 12, 40)),
                            {QStringLiteral("zoé@exemple.fr"), QStringLiteral("Zoé\nMartin %1")},
                            counts, 1),
             QStringLiteral("02/01/2027 06:12:40 · zoé@exemple.fr, Zoé Martin %1 · 3 nouvelle(s) "
                            "page(s), 1 réapparue(s), 2 suppression(s) vérifiée(s), 4 encore "
                            "visible(s), 5 demande(s) en retard · code de sortie 1"));
}

void TestWatchLog::appends_to_a_private_file_and_reads_the_last_lines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logs/watch.log"));
    const WatchLog log(path);
    const QDateTime start(QDate(2027, 1, 1), QTime(7, 0));
    QStringList written;
    for (int day = 0; day < 5; ++day) {
        WatchCounts counts;
        // The count and the identifier change with the day, so each line is different.
        counts.new_pages = day;
        const QStringList identifiers {QStringLiteral("pseudo%1").arg(day)};
        log.append(start.addDays(day), identifiers, counts, 0);
        written.append(WatchLog::line(start.addDays(day), identifiers, counts, 0));
    }
    // The mask keeps the owner, group and other bits and drops Qt's "User" bits, which speak of
    // the current user. What is left must be read and write for the owner alone.
    QCOMPARE(QFile::permissions(path) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
    // Of days 0 to 4, the last three are days 2 to 4, oldest first.
    QCOMPARE(log.last_lines(3), written.mid(2));
    // Asking for more lines than there are gives them all.
    QCOMPARE(log.last_lines(50), written);
    QCOMPARE(log.last_lines(0), QStringList());
    // Another log object on the same file appends after the lines already there.
    WatchLog(path).append(start.addDays(9), {}, {}, 1);
    QCOMPARE(log.last_lines(1), QStringList {WatchLog::line(start.addDays(9), {}, {}, 1)});
}

void TestWatchLog::nothing_to_read_while_missing()
{
    QTemporaryDir dir;
    // A missing file reads as an empty log, not as an error.
    QCOMPARE(WatchLog(dir.filePath(QStringLiteral("logs/watch.log"))).last_lines(10),
             QStringList());
}

void TestWatchLog::append_where_no_folder_can_be_made_throws()
{
    QTemporaryDir dir;
    // A plain file takes the name of the folder, so the folder cannot be made whatever the
    // account's rights.
    QFile blocker(dir.filePath(QStringLiteral("logs")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        WatchLog(dir.filePath(QStringLiteral("logs/watch.log")))
            .append(QDateTime::currentDateTime(), {}, {}, 0);
        QFAIL("the line was written");
    } catch (const std::runtime_error &error) {
        QVERIFY2(QString::fromUtf8(error.what())
                     .startsWith(QStringLiteral("Impossible de créer le journal de surveillance ")),
                 error.what());
    }
}

QTEST_GUILESS_MAIN(TestWatchLog)
#include "test_watch_log.moc"
