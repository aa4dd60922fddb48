/*
 * Checks the signals EmailScanWorker emits while it runs a contact finder over a list of URLs with
 * a small pool of threads. A FakeContactFinder stands in for the network: it returns prepared
 * results, and hold() keeps its finds waiting until release(). ScanRecorder writes the signals
 * down as text events, which the tests compare with lists made by opening(), a report and
 * closing(). Some tests run the worker on a ScanThread, so that they can watch or stop it from
 * outside; others call run() directly and read the events once it returns. For the threaded ones,
 * the recorder must exist before the scan starts.
 */
#include "support/scan_worker_harness.h"

#include "contacts/html_document.h"

#include <QSignalSpy>
#include <QtTest>

#include <stdexcept>

// Lets the type be a column of the data table for the engine lines.
Q_DECLARE_METATYPE(ResultPageVisit)

namespace {

// The number of sources and the number of threads are filled in by opening().
const QString START_LINE_1
    = QStringLiteral("🚀 Scan approfondi activé : %1 sources maximum, %2 analyses simultanées.");
const QString START_LINE_2 = QStringLiteral(
    "ℹ️ Progression garantie : aucun silence de plus de 5 secondes pendant la recherche.");
const QString SEPARATOR = QStringLiteral("────────────────────────────");

// Short name for the recorder's own formatting, so that expected and recorded events are written
// alike.
QString ev(const QString &signal, const QStringList &args)
{
    return ScanRecorder::event(signal, args);
}

// The four signals that open every non-empty scan.
QStringList opening(int total, int workers)
{
    // The total is the number of URLs left after duplicates are removed, and the worker count is
    // the one after clamping. The percentage starts at 1, not 0.
    return {ev("progress", {START_LINE_1.arg(total).arg(workers)}), ev("progress", {START_LINE_2}),
            ev("percent", {"1"}), ev("eta", {"Temps restant estimé : calcul..."})};
}

// The signals that end a scan that did not fail; `outcome` "completed" or "stopped
// {done}/{total}". A stopped scan reports no 100 %: it analysed only part of its sources.
QStringList closing(int emails, const QString &outcome = QStringLiteral("completed"))
{
    QStringList events {ev("eta", {"Recherche terminée"}),
                        ev("finished", {outcome, QString::number(emails)})};
    // The 100 must come before the end text, hence the prepend. A completed scan thus closes with
    // three events and a stopped one with two, which the tests rely on when they look at the tail
    // of the list.
    if (outcome == QLatin1String("completed"))
        events.prepend(ev("percent", {"100"}));
    return events;
}

// The link count is passed in and not taken from the HTML, so a page full of anchors can still
// stand for a search without usable results. The address is the same whatever engine a row names.
ResultPageOutcome outcome_of(int status, const QString &html = {}, int links = 0,
                             const QByteArray &retry_after = {})
{
    const HtmlDocument document(html, true);
    return ResultPageOutcome::of({QStringLiteral("https://www.google.com/search?q=x"), status,
                                  retry_after, document.structure(), links});
}

// The seconds of a remaining-time text or event, -1 when it is not one.
int eta_seconds(const QString &text)
{
    // The optional prefix lets the same pattern read a signal's text and a recorded event. Minutes
    // may have more than two digits, as long estimates are not split into hours.
    static const QRegularExpression pattern(
        QStringLiteral("^(?:eta: )?Temps restant estimé : (\\d{2,}):(\\d{2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return -1;
    // For example "01:20" gives 80.
    return match.captured(1).toInt() * 60 + match.captured(2).toInt();
}

} // namespace

class TestScanWorker : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void url_list_is_deduplicated_then_cut_data();
    void url_list_is_deduplicated_then_cut();
    void workers_are_clamped_data();
    void workers_are_clamped();
    void fmt_eta_formats_remaining_time_data();
    void fmt_eta_formats_remaining_time();
    void progress_percent_data();
    void progress_percent();

    void empty_list_emits_exactly_three_signals();
    void reports_one_result_data();
    void reports_one_result();
    void percent_and_eta_over_a_full_scan();
    void pool_runs_at_most_workers_finds_at_once_data();
    void pool_runs_at_most_workers_finds_at_once();
    void silence_is_broken_by_a_still_running_line();
    void stop_before_run_scans_nothing();
    void stop_during_scan_discards_later_tasks();
    void scan_one_after_stop_skips_the_finder();
    void failure_in_find_is_that_urls_error_line_data();
    void failure_in_find_is_that_urls_error_line();
    void reports_the_engine_line_data();
    void reports_the_engine_line();
};

void TestScanWorker::url_list_is_deduplicated_then_cut_data()
{
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<int>("max_urls");
    QTest::addColumn<QStringList>("expected");

    const QStringList hundred = numbered_urls(100);
    // Without duplicates the list is simply cut after its first 80 entries.
    QTest::newRow("100 distinct -> first 80") << hundred << 80 << hundred.mid(0, 80);

    // 70 distinct URLs with 20 repeats of earlier ones mixed in.
    const QStringList seventy = numbered_urls(70);
    QStringList with_repeats;
    for (int i = 0; i < 70; ++i) {
        with_repeats.append(seventy[i]);
        // For i from 10 to 29 this adds entry i / 2 again, that is entries 5 to 14 twice each, all
        // of them already in the list. The result has 90 entries with 70 distinct ones.
        if (i >= 10 && i < 30)
            with_repeats.append(seventy[i / 2]);
    }
    // The 70 fit under the limit of 80, so nothing may be lost. Cutting the 90 entries first would
    // drop some of them.
    QTest::newRow("90 with 20 repeats -> 70 in first-seen order") << with_repeats << 80 << seventy;

    // Repeats among the first 80 entries do not use up places.
    QStringList repeats_first = {hundred[0], hundred[0], hundred[1], hundred[0], hundred[1]};
    // The list now has 103 entries, 100 of them distinct. Cutting to 80 before removing duplicates
    // would leave only 77 URLs, because three of the first five entries are repeats.
    repeats_first += hundred.mid(2);
    QTest::newRow("repeats before the cut") << repeats_first << 80 << hundred.mid(0, 80);

    QTest::newRow("smaller limit")
        << QStringList {"a", "b", "a", "c", "d"} << 2 << QStringList {"a", "b"};
    QTest::newRow("empty") << QStringList {} << 80 << QStringList {};
}

void TestScanWorker::url_list_is_deduplicated_then_cut()
{
    QFETCH(QStringList, urls);
    QFETCH(int, max_urls);
    QFETCH(QStringList, expected);

    const auto finder = std::make_shared<FakeContactFinder>();
    const EmailScanWorker worker(urls, finder, max_urls);
    QCOMPARE(worker.urls(), expected);
}

// The number of threads is kept between 1 and 4, so a zero or negative request still gives a
// worker that can run.
void TestScanWorker::workers_are_clamped_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("expected");
    QTest::newRow("negative") << -2 << 1;
    QTest::newRow("zero") << 0 << 1;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("three") << 3 << 3;
    QTest::newRow("four") << 4 << 4;
    QTest::newRow("nine") << 9 << 4;
}

void TestScanWorker::workers_are_clamped()
{
    QFETCH(int, requested);
    QFETCH(int, expected);

    const auto finder = std::make_shared<FakeContactFinder>();
    const EmailScanWorker worker({"https://a.fr"}, finder, 80, requested);
    QCOMPARE(worker.workers(), expected);
}

// Fractions of a second are cut off, not rounded, and the shortest time shown is one second.
// Minutes go on past 99: 6000 seconds are "100:00", and 60061 are 1001 minutes and one second.
void TestScanWorker::fmt_eta_formats_remaining_time_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("expected");
    QTest::newRow("negative") << -3.0 << "00:01";
    QTest::newRow("zero") << 0.0 << "00:01";
    QTest::newRow("0.4") << 0.4 << "00:01";
    QTest::newRow("1.99 truncated") << 1.99 << "00:01";
    QTest::newRow("59.9") << 59.9 << "00:59";
    QTest::newRow("60") << 60.0 << "01:00";
    QTest::newRow("61") << 61.0 << "01:01";
    QTest::newRow("3599.99") << 3599.99 << "59:59";
    QTest::newRow("5999") << 5999.0 << "99:59";
    QTest::newRow("6000") << 6000.0 << "100:00";
    QTest::newRow("60061") << 60061.0 << "1001:01";
}

void TestScanWorker::fmt_eta_formats_remaining_time()
{
    QFETCH(double, seconds);
    QFETCH(QString, expected);
    QCOMPARE(EmailScanWorker::fmt_eta(seconds),
             QStringLiteral("Temps restant estimé : ") + expected);
}

void TestScanWorker::progress_percent_data()
{
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("expected");
    // 1 / 80 is 1.25 %, cut down to 1; in the next row 98.75 % becomes 98.
    QTest::newRow("first of 80") << 1 << 80 << 1;
    QTest::newRow("79 of 80") << 79 << 80 << 98;
    QTest::newRow("80 of 80") << 80 << 80 << 100;
    // In double precision 29 / 100 * 100 comes out just below 29 and is cut to 28, as 57 becomes
    // 56. Integer arithmetic would give 29 and 57 and break these rows.
    QTest::newRow("29 of 100 in double precision") << 29 << 100 << 28;
    QTest::newRow("57 of 100 in double precision") << 57 << 100 << 56;
    // 0.1 % would be cut to 0, but the value does not go below 1.
    QTest::newRow("below one percent") << 1 << 1000 << 1;
    // 99.9 % must stay at 99, so that 100 appears only when the last source is done.
    QTest::newRow("999 of 1000 is not 100") << 999 << 1000 << 99;
    QTest::newRow("only url") << 1 << 1 << 100;
}

void TestScanWorker::progress_percent()
{
    QFETCH(int, done);
    QFETCH(int, total);
    QFETCH(int, expected);
    QCOMPARE(EmailScanWorker::progress_percent(done, total), expected);
}

// With nothing to scan the opening lines are left out: the scan reports 100 %, the end text and a
// completed outcome with no emails.
void TestScanWorker::empty_list_emits_exactly_three_signals()
{
    const auto finder = std::make_shared<FakeContactFinder>();
    EmailScanWorker worker({}, finder);
    ScanRecorder recorder(worker);
    ScanThread scan(worker);
    scan.start();

    QVERIFY(scan.wait_finished(recorder));
    QCOMPARE(recorder.events(), closing(0));
    QCOMPARE(finder->call_count(), 0);
}

void TestScanWorker::reports_one_result_data()
{
    QTest::addColumn<ContactScanResult>("result");
    QTest::addColumn<QStringList>("report");
    QTest::addColumn<int>("emails");

    // The full address has "www" and the domain does not, so a mix-up of the two in the contact
    // signals would show.
    const QString url = QStringLiteral("https://www.google.com/search?q=camille");
    const QString d = QStringLiteral("google.com");

    // Contacts are attributed to the URL as submitted and to the result's domain.
    QTest::newRow("with contacts")
        << contacts(d, 3, {"contact@exemple.fr", "noreply@exemple.fr"}, {"01 23 45 67 89"},
                    {"12 rue de la Paix 75002 Paris"})
        << QStringList {ev("progress", {SEPARATOR}),
                        ev("progress", {"🟢 Analyse 1/1 — google.com"}),
                        ev("progress",
                           {"   Pages : 3 | Emails : 2 | Téléphones : 1 | Adresses : 1"}),
                        ev("domain_summary", {d, "3", "2", "1", "1"}),
                        ev("email_found", {"contact@exemple.fr", url, d}),
                        ev("email_found", {"noreply@exemple.fr", url, d}),
                        ev("phone_found", {"01 23 45 67 89", url, d}),
                        ev("address_found", {"12 rue de la Paix 75002 Paris", url, d})}
        << 2;

    // Phones count as contacts: the line saying that no reliable contact was found must be absent,
    // although the email total is zero.
    QTest::newRow("phones only")
        << contacts(d, 1, {}, {"01 23 45 67 89", "06 12 34 56 78"})
        << QStringList {ev("progress", {SEPARATOR}),
                        ev("progress", {"🟢 Analyse 1/1 — google.com"}),
                        ev("progress",
                           {"   Pages : 1 | Emails : 0 | Téléphones : 2 | Adresses : 0"}),
                        ev("domain_summary", {d, "1", "0", "2", "0"}),
                        ev("phone_found", {"01 23 45 67 89", url, d}),
                        ev("phone_found", {"06 12 34 56 78", url, d})}
        << 0;

    // That line appears only when there are no emails, phones or addresses, and it comes after the
    // domain summary.
    QTest::newRow("without contacts")
        << contacts(d, 2, {})
        << QStringList {ev("progress", {SEPARATOR}),
                        ev("progress", {"🟢 Analyse 1/1 — google.com"}),
                        ev("progress",
                           {"   Pages : 2 | Emails : 0 | Téléphones : 0 | Adresses : 0"}),
                        ev("domain_summary", {d, "2", "0", "0", "0"}),
                        ev("progress", {"   Aucun contact fiable extrait pour ce domaine."})}
        << 0;

    // The finder's notices come right after the counts, as written.
    ContactScanResult flooded = contacts(d, 2, {"contact@exemple.fr"});
    // Each notice becomes a progress line of its own, leading spaces included.
    flooded.notices = QStringList {
        QStringLiteral("   ⚠ Site trop lent : lent.fr abandonné après 16 s."),
        QStringLiteral("   ⚠ 12 valeur(s) ignorée(s) au-delà de la limite sur crue.fr."),
    };
    QTest::newRow("with notices")
        << flooded
        << QStringList {ev("progress", {SEPARATOR}),
                        ev("progress", {"🟢 Analyse 1/1 — google.com"}),
                        ev("progress",
                           {"   Pages : 2 | Emails : 1 | Téléphones : 0 | Adresses : 0"}),
                        ev("progress", {"   ⚠ Site trop lent : lent.fr abandonné après 16 s."}),
                        ev("progress",
                           {"   ⚠ 12 valeur(s) ignorée(s) au-delà de la limite sur crue.fr."}),
                        ev("domain_summary", {d, "2", "1", "0", "0"}),
                        ev("email_found", {"contact@exemple.fr", url, d})}
        << 1;

    // A default-made record means that nothing usable came back. It gives one line with another
    // icon and neither a separator nor a domain summary.
    QTest::newRow("empty record")
        << ContactScanResult {}
        << QStringList {ev("progress", {"🔎 Analyse 1/1 — aucune réponse exploitable."})} << 0;
}

void TestScanWorker::reports_one_result()
{
    QFETCH(ContactScanResult, result);
    QFETCH(QStringList, report);
    QFETCH(int, emails);

    // The lambda keeps its own copy of the result, which the finder returns from a pool thread.
    const auto finder
        = std::make_shared<FakeContactFinder>([result](const QString &) { return result; });
    // Only the URL and the finder are given, so the opening must announce the default of three
    // threads.
    EmailScanWorker worker({"https://www.google.com/search?q=camille"}, finder);
    ScanRecorder recorder(worker);
    ScanThread scan(worker);
    scan.start();
    QVERIFY(scan.wait_finished(recorder));

    // The completion of the only URL gives 100 % and the end text, then the report, then
    // the end of the scan repeats both before `finished`.
    const QStringList expected = opening(1, 3)
        + QStringList {ev("percent", {"100"}), ev("eta", {"Recherche terminée"})} + report
        + closing(emails);
    QCOMPARE(recorder.events(), expected);
}

void TestScanWorker::percent_and_eta_over_a_full_scan()
{
    const auto finder = std::make_shared<FakeContactFinder>([](const QString &url) {
        return contacts(QUrl(url).host(), 1, {QStringLiteral("contact@") + QUrl(url).host()});
    });
    // The 80 distinct URLs just fit the default limit, so none of them is cut.
    EmailScanWorker worker(numbered_urls(80), finder);
    QSignalSpy percents(&worker.events(), &ScanEvents::percent);
    QSignalSpy etas(&worker.events(), &ScanEvents::eta);
    QSignalSpy lines(&worker.events(), &ScanEvents::progress);
    QSignalSpy finished(&worker.events(), &ScanEvents::finished);

    // run() is called in the test's own thread and returns when the scan is over, so the spies can
    // be read straight after it.
    worker.run();

    // Opening 1, one value per completion, then the final 100.
    QCOMPARE(percents.size(), 82);
    QCOMPARE(percents.at(0).at(0).toInt(), 1);
    // Index i holds the value sent after i completions: 1 after the first, 98 after 79, 100 after
    // all 80. Index 81 is the closing signal, which repeats the 100.
    QCOMPARE(percents.at(1).at(0).toInt(), 1);
    QCOMPARE(percents.at(79).at(0).toInt(), 98);
    QCOMPARE(percents.at(80).at(0).toInt(), 100);
    QCOMPARE(percents.at(81).at(0).toInt(), 100);
    // The percentage never goes back, and 100 is not shown while a URL is still outstanding.
    for (int i = 1; i < 80; ++i) {
        QVERIFY2(percents.at(i).at(0).toInt() >= percents.at(i - 1).at(0).toInt(),
                 qPrintable(QString::number(i)));
        QVERIFY(percents.at(i).at(0).toInt() <= 99);
    }

    QCOMPARE(etas.size(), 82);
    QCOMPARE(etas.at(0).at(0).toString(), QStringLiteral("Temps restant estimé : calcul..."));
    // The real times vary from run to run, so these texts are only checked for their form and for
    // being at least one second.
    for (int i = 1; i < 80; ++i)
        QVERIFY(eta_seconds(etas.at(i).at(0).toString()) >= 1);
    QCOMPARE(etas.at(80).at(0).toString(), QStringLiteral("Recherche terminée"));
    QCOMPARE(etas.at(81).at(0).toString(), QStringLiteral("Recherche terminée"));

    // Completions are numbered in the order they are reported, whatever URL they belong to.
    QStringList analysed;
    for (const QList<QVariant> &line : lines) {
        // Cuts off the domain, which depends on the order in which the threads finish, and keeps
        // the number.
        if (line.at(0).toString().startsWith(QStringLiteral("🟢")))
            analysed.append(line.at(0).toString().section(QStringLiteral(" — "), 0, 0));
    }
    QCOMPARE(analysed.size(), 80);
    for (int i = 0; i < 80; ++i)
        QCOMPARE(analysed[i], QStringLiteral("🟢 Analyse %1/80").arg(i + 1));

    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).value<ScanOutcome>(), ScanOutcome::completed());
    // The finder gives one address per URL, so the email total equals the number of URLs.
    QCOMPARE(finished.at(0).at(1).toInt(), 80);
    QCOMPARE(finder->call_count(), 80);
}

void TestScanWorker::pool_runs_at_most_workers_finds_at_once_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("expected");
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("three") << 3 << 3;
    QTest::newRow("nine clamped to four") << 9 << 4;
}

void TestScanWorker::pool_runs_at_most_workers_finds_at_once()
{
    QFETCH(int, requested);
    QFETCH(int, expected);

    const auto finder = std::make_shared<FakeContactFinder>();
    // Finds now wait until release(), so the calls counted below are all running at the same
    // moment.
    finder->hold();
    EmailScanWorker worker(numbered_urls(8), finder, 80, requested);
    ScanRecorder recorder(worker);
    ScanThread scan(worker);
    scan.start();

    QTRY_COMPARE(finder->call_count(), expected);
    // Leaves time for one find too many to start; without the pause the count would be read before
    // a surplus call could show.
    QTest::qWait(100);
    QCOMPARE(finder->call_count(), expected);
    finder->release();

    QVERIFY(scan.wait_finished(recorder));
    // The highest number of simultaneous finds over the whole scan, which also covers the tasks
    // run after the release. All eight URLs are still scanned.
    QCOMPARE(finder->peak_in_flight(), expected);
    QCOMPARE(finder->call_count(), 8);
}

// While no result arrives, the worker must give a sign of life from time to time. A held finder
// creates the silence.
void TestScanWorker::silence_is_broken_by_a_still_running_line()
{
    const auto finder = std::make_shared<FakeContactFinder>();
    finder->hold();
    // One thread, and a wait of one second instead of the usual five, so that the line comes
    // quickly.
    QuickWorker worker(numbered_urls(80), finder, 1, 1000);
    ScanRecorder recorder(worker);
    ScanThread scan(worker);
    scan.start();

    const QString still_running
        = ev("progress", {"⏳ Recherche toujours active — 0/80 sources traitées."});
    // The finder may only be released once the line has been seen, because the line needs zero
    // completed sources.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.events().contains(still_running), 10000);
    finder->release();
    QVERIFY(scan.wait_finished(recorder));

    // The estimate comes first: with nothing done yet it is the whole elapsed time (at
    // least the one-second wait) multiplied by the 80 outstanding URLs.
    const QStringList events = recorder.events();
    const int line = events.indexOf(still_running);
    QCOMPARE(events.mid(0, 4), opening(80, 1));
    // Four opening events take the places 0 to 3 and the estimate place 4, which puts the line at
    // 5.
    QCOMPARE(line, 5);
    const int estimate = eta_seconds(events[line - 1]);
    // One second of waiting times 80 URLs gives at least 80 seconds, shown as "01:20". The upper
    // bound allows for a slow machine, up to ten seconds of waiting.
    QVERIFY2(estimate >= 80 && estimate < 800, qPrintable(events[line - 1]));
    QCOMPARE(events.mid(events.size() - 3), closing(0));
}

// A stop requested before the start is not lost. The opening signals still come, followed by the
// stop lines, and the outcome counts 0 of 5.
void TestScanWorker::stop_before_run_scans_nothing()
{
    const auto finder = std::make_shared<FakeContactFinder>();
    EmailScanWorker worker(numbered_urls(5), finder);
    ScanRecorder recorder(worker);
    worker.stop();

    worker.run();

    const QStringList stopped {ev("progress", {"⛔ Scan arrêté."}),
                               ev("progress", {"⏹ Scan arrêté : 0/5 sources analysées."})};
    QCOMPARE(recorder.events(), opening(5, 3) + stopped + closing(0, "stopped 0/5"));
    QCOMPARE(finder->call_count(), 0);
}

// With a single thread, one find is held and four tasks are queued behind it when the stop comes.
void TestScanWorker::stop_during_scan_discards_later_tasks()
{
    const auto finder = std::make_shared<FakeContactFinder>(
        [](const QString &url) { return contacts(QUrl(url).host(), 1, {"contact@a.fr"}); });
    finder->hold();
    EmailScanWorker worker(numbered_urls(5), finder, 80, 1);
    ScanRecorder recorder(worker);
    ScanThread scan(worker);
    scan.start();

    // Stopping before the first find has begun would test another case, so the test waits for that
    // call.
    QTRY_COMPARE(finder->call_count(), 1);
    worker.stop(); // from the test thread, while the worker's thread waits for results
    // The stop ends the 5-second wait at once, with no "still running" line.
    const QString stopped = ev("progress", {"⛔ Scan arrêté."});
    // The limit is half of the five-second wait, so the line can only arrive in time if the stop
    // wakes the waiting thread.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.events().contains(stopped), 2500);
    QVERIFY(recorder.of("progress").filter(QStringLiteral("⏳")).isEmpty());

    // The scan waits for the task still running before it ends.
    QTest::qWait(100);
    // The held find has not returned yet, so a finished signal here would mean that the scan left
    // a task running behind it.
    QVERIFY(!recorder.is_finished());
    finder->release();
    QVERIFY(scan.wait_finished(recorder));

    // The four tasks that start after the stop return without calling the finder, and
    // nothing that completes after the stop is reported.
    QCOMPARE(finder->call_count(), 1);
    const QStringList events = recorder.events();
    // The stop is announced once, although several tasks end after it.
    QCOMPARE(events.count(stopped), 1);
    QVERIFY(recorder.of("email_found").isEmpty());
    QVERIFY(recorder.of("domain_summary").isEmpty());
    // A skipped task has no result at all and must not be reported as a URL without a usable
    // answer.
    QVERIFY(recorder.of("progress").filter(QStringLiteral("🔎")).isEmpty());
    const QStringList stop_lines {stopped,
                                  ev("progress", {"⏹ Scan arrêté : 0/5 sources analysées."})};
    // The last four events are the two stop lines followed by the two closing signals of a stopped
    // scan.
    QCOMPARE(events.mid(events.size() - 4), stop_lines + closing(0, "stopped 0/5"));
}

// Calls the work of one pool task directly, without a running scan, before and after the stop.
void TestScanWorker::scan_one_after_stop_skips_the_finder()
{
    const auto finder = std::make_shared<FakeContactFinder>(
        [](const QString &) { return contacts("a.fr", 1, {}); });
    EmailScanWorker worker({"https://a.fr"}, finder);

    const auto [url, result] = worker.scan_one(QStringLiteral("https://a.fr"));
    QCOMPARE(url, QStringLiteral("https://a.fr"));
    QVERIFY(result.has_value());
    QCOMPARE(result->domain, QStringLiteral("a.fr"));

    worker.stop();
    const auto [stopped_url, stopped_result] = worker.scan_one(QStringLiteral("https://b.fr"));
    QCOMPARE(stopped_url, QStringLiteral("https://b.fr"));
    // The URL still comes back, but the result is absent, which is different from an empty record.
    // The call count below stays at one.
    QVERIFY(!stopped_result.has_value());
    QCOMPARE(finder->call_count(), 1);
}

// The text of a standard exception is shown to the user; anything else thrown gets a fixed
// wording.
void TestScanWorker::failure_in_find_is_that_urls_error_line_data()
{
    QTest::addColumn<bool>("standard");
    QTest::addColumn<QString>("message");
    QTest::newRow("runtime_error") << true << "connexion impossible : b.fr";
    QTest::newRow("not a std::exception") << false << "erreur inconnue";
}

void TestScanWorker::failure_in_find_is_that_urls_error_line()
{
    QFETCH(bool, standard);
    QFETCH(QString, message);

    const auto finder
        = std::make_shared<FakeContactFinder>([standard](const QString &url) -> ContactScanResult {
              const QString host = QUrl(url).host();
              if (host == QStringLiteral("b.fr")) {
                  if (standard)
                      throw std::runtime_error("connexion impossible : b.fr");
                  // An int is not a std::exception, so a handler for that type alone would let it
                  // escape from the task.
                  throw 42;
              }
              return contacts(host, 1, {QStringLiteral("contact@") + host});
          });
    // One pool thread runs the tasks in submission order: a.fr, the failing b.fr, c.fr, d.fr.
    EmailScanWorker worker({"https://a.fr", "https://b.fr", "https://c.fr", "https://d.fr"}, finder,
                           80, 1);
    ScanRecorder recorder(worker);
    ScanThread scan(worker);
    scan.start();
    QVERIFY(scan.wait_finished(recorder));

    // The failing URL takes its place in the numbering and the progress, with its line.
    QStringList reports;
    // Keeps only the line that reports each URL. The error line has no number, so the gap between
    // 1/4 and 3/4 shows that it took the second place.
    for (const QString &line : recorder.of("progress")) {
        if (line.contains(QStringLiteral("Analyse")) || line.contains(QStringLiteral("Erreur")))
            reports.append(line);
    }
    QCOMPARE(reports,
             (QStringList {ev("progress", {"🟢 Analyse 1/4 — a.fr"}),
                           ev("progress", {"   ⚠ Erreur sur https://b.fr : " + message}),
                           ev("progress", {"🟢 Analyse 3/4 — c.fr"}),
                           ev("progress", {"🟢 Analyse 4/4 — d.fr"})}));
    // The opening 1 is skipped. Four completions give steps of 25, the failed one included, and
    // the end of the scan repeats the 100.
    QCOMPARE(recorder.of("percent").mid(1),
             (QStringList {ev("percent", {"25"}), ev("percent", {"50"}), ev("percent", {"75"}),
                           ev("percent", {"100"}), ev("percent", {"100"})}));
    // The scan went on past the failure and ends as completed.
    QCOMPARE(recorder.of("email_found"),
             (QStringList {ev("email_found", {"contact@a.fr", "https://a.fr", "a.fr"}),
                           ev("email_found", {"contact@c.fr", "https://c.fr", "c.fr"}),
                           ev("email_found", {"contact@d.fr", "https://d.fr", "d.fr"})}));
    const QStringList events = recorder.events();
    // Three emails for four URLs: the failed one adds none to the total.
    QCOMPARE(events.mid(events.size() - 3), closing(3));
    QCOMPARE(finder->call_count(), 4);
}

// The first number of a visit selects the engine name in the line, 0 for Google and 1 for Bing.
// The flag is false when the request was not sent, as in the last row.
void TestScanWorker::reports_the_engine_line_data()
{
    QTest::addColumn<ResultPageVisit>("visit");
    QTest::addColumn<QString>("line");

    const QString links = QStringLiteral("<a href=\"/1\">1</a><a href=\"/2\">2</a><a>3</a>");
    QTest::newRow("results") << ResultPageVisit {0, true, outcome_of(200, links, 3)}
                             << "   Moteur Google : 3 lien(s) exploitable(s).";
    // The page holds anchors but no usable link was counted, so it is a search without results and
    // not a failure.
    QTest::newRow("empty") << ResultPageVisit {1, true, outcome_of(200, links)}
                           << "   Moteur Bing : aucun résultat pour cette requête.";
    // The status is 429, yet the robot check found in the page is the reason given; the next row
    // shows the same status without it.
    QTest::newRow("captcha")
        << ResultPageVisit {0, true, outcome_of(429, "<form id=\"captcha\"></form>")}
        << "   ⚠ Moteur Google : vérification anti-robot (CAPTCHA) — résultats non lus.";
    QTest::newRow("429") << ResultPageVisit {1, true, outcome_of(429)}
                         << "   ⚠ Moteur Bing : trop de requêtes (HTTP 429) — résultats non lus.";
    QTest::newRow("503 with Retry-After")
        << ResultPageVisit {4, true, outcome_of(503, {}, 0, "30")}
        << "   ⚠ Moteur Yahoo : trop de requêtes (HTTP 503) — résultats non lus.";
    QTest::newRow("403") << ResultPageVisit {5, true, outcome_of(403)}
                         << "   ⚠ Moteur Brave : accès refusé (HTTP 403) — résultats non lus.";
    QTest::newRow("500") << ResultPageVisit {6, true, outcome_of(500)}
                         << "   ⚠ Moteur Startpage : erreur HTTP 500 — résultats non lus.";
    // Here the page answers 200, and the target of its form reveals the consent page.
    QTest::newRow("consent")
        << ResultPageVisit {4, true,
                            outcome_of(200, "<form action=\"https://consent.yahoo.com/\"></form>")}
        << "   ⚠ Moteur Yahoo : page de consentement — résultats non lus.";
    // This row has no anchors and a noscript element, and gets its own ending, since the results
    // need a browser to be read.
    QTest::newRow("javascript")
        << ResultPageVisit {3, true, outcome_of(200, "<noscript>JS</noscript>")}
        << "   ⚠ Moteur Qwant : résultats chargés par JavaScript — illisibles sans navigateur.";
    QTest::newRow("unreachable")
        << ResultPageVisit {7, true, ResultPageOutcome::unreachable(HttpFailure::TimedOut)}
        << "   ⚠ Moteur Mojeek : injoignable (délai d'attente dépassé) — résultats non lus.";
    // The outcome is the 429 that caused the suspension. The line quotes it as the reason but says
    // that this request was not sent.
    QTest::newRow("suspended")
        << ResultPageVisit {9, false, outcome_of(429)}
        << "   ⏸ Moteur WebCrawler : suspendu pour ce scan (HTTP 429) — requête non envoyée.";
}

// The engine line comes right after the counts line of its URL, before its contacts.
void TestScanWorker::reports_the_engine_line()
{
    QFETCH(ResultPageVisit, visit);
    QFETCH(QString, line);
    ContactScanResult result = contacts("google.com", 2, {"a@site.fr"});
    // The other tests leave this field unset, which is why their expected reports have no engine
    // line.
    result.engine_page = visit;
    const auto finder
        = std::make_shared<FakeContactFinder>([result](const QString &) { return result; });
    EmailScanWorker worker({"https://www.google.com/search?q=x"}, finder);
    ScanRecorder recorder(worker);
    worker.run();

    const QStringList events = recorder.events();
    const qsizetype at = events.indexOf(
        ev("progress", {"   Pages : 2 | Emails : 1 | Téléphones : 0 | Adresses : 0"}));
    // indexOf() gives -1 when the counts line is missing; the slice below would then start at the
    // first event and fail with a misleading message.
    QVERIFY(at > 0);
    QCOMPARE(
        events.mid(at + 1, 3),
        (QStringList {
            ev("progress", {line}), ev("domain_summary", {"google.com", "2", "1", "0", "0"}),
            ev("email_found", {"a@site.fr", "https://www.google.com/search?q=x", "google.com"})}));
}

QTEST_GUILESS_MAIN(TestScanWorker)
#include "test_email_scan_worker.moc"
