// The scheduler on fake tasks that note what ran, with a probe that marks every turn of the
// event loop: the queue's order, slices that end on time, the chain run ahead of the queue
// one step per turn, and refreshes coalesced per subscriber at the end of a slice.

#include "scan/slice_scheduler.h"
#include "support/turn_journal.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

using Step = SliceScheduler::Step;

SliceScheduler::Task noting(TurnJournal &journal, const QString &what)
{
    return [&journal, what] { journal.note(what); };
}

std::function<SliceScheduler::Step()> noting_step(TurnJournal &journal, const QString &what)
{
    return [&journal, what] {
        journal.note(what);
        return Step::Done;
    };
}

} // namespace

class TestSliceScheduler : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tasks_run_in_queue_order_in_one_turn();
    void a_slice_ends_once_it_has_lasted_its_time();
    void the_chain_runs_ahead_of_the_queue_one_step_per_turn();
    void chain_steps_decide_what_runs_next_data();
    void chain_steps_decide_what_runs_next();
    void a_waiting_step_lets_the_queue_run_until_resumed();
    void a_failing_task_is_reported_and_the_queue_goes_on();
    void refreshes_are_coalesced_per_subscriber_at_the_end_of_the_slice();
    void a_refresh_of_a_destroyed_subscriber_does_not_run();
    void drain_runs_everything_at_once();
    void drain_ends_a_chain_still_waiting_at_its_deadline();
};

void TestSliceScheduler::tasks_run_in_queue_order_in_one_turn()
{
    SliceScheduler scheduler;
    TurnJournal journal;
    for (int i = 1; i <= 5; ++i)
        scheduler.enqueue(noting(journal, QString::number(i)));
    QVERIFY(journal.lines().isEmpty()); // nothing runs before the event loop's turn
    journal.start_turn_marks();
    QVERIFY(journal.run_until([&] { return journal.lines().contains(QStringLiteral("5")); }));
    QCOMPARE(journal.lines(), (QStringList {"1", "2", "3", "4", "5"}));
}

// Tasks of 2 ms each: a 5 ms slice runs at most three of them (it starts no task once it has
// lasted 5 ms), and the next slice waits for the event loop's next turn.
void TestSliceScheduler::a_slice_ends_once_it_has_lasted_its_time()
{
    SliceScheduler scheduler;
    TurnJournal journal;
    const int count = 12;
    for (int i = 1; i <= count; ++i) {
        scheduler.enqueue([&journal, i] {
            QThread::msleep(2);
            journal.note(QString::number(i));
        });
    }
    journal.start_turn_marks();
    QVERIFY(journal.run_until([&] { return journal.lines().contains(QString::number(count)); }));

    QStringList order;
    for (const QStringList &turn : journal.turns()) {
        QVERIFY2(!turn.isEmpty(), qPrintable(journal.lines().join(' ')));
        QVERIFY2(turn.size() <= 3, qPrintable(journal.lines().join(' ')));
        order += turn;
    }
    QVERIFY(journal.turns().size() >= count / 3);
    QStringList expected;
    for (int i = 1; i <= count; ++i)
        expected.append(QString::number(i));
    QCOMPARE(order, expected);
}

// A task that starts the chain is followed at once by its first step; each later step gets
// a turn of its own, and the queued tasks wait for the chain's end.
void TestSliceScheduler::the_chain_runs_ahead_of_the_queue_one_step_per_turn()
{
    SliceScheduler scheduler;
    TurnJournal journal;
    scheduler.enqueue([&] {
        journal.note(QStringLiteral("end"));
        scheduler.run_chain({[&] {
                                 journal.note(QStringLiteral("step 1"));
                                 return Step::Done;
                             },
                             [&] {
                                 journal.note(QStringLiteral("step 2"));
                                 return Step::Done;
                             }});
        QVERIFY(scheduler.chain_running());
    });
    scheduler.enqueue(noting(journal, QStringLiteral("queued 1")));
    scheduler.enqueue(noting(journal, QStringLiteral("queued 2")));
    journal.start_turn_marks();
    QVERIFY(
        journal.run_until([&] { return journal.lines().contains(QStringLiteral("queued 2")); }));

    QCOMPARE(journal.lines(),
             (QStringList {"end", "step 1", "|", "step 2", "|", "queued 1", "queued 2"}));
    QVERIFY(!scheduler.chain_running());
}

void TestSliceScheduler::chain_steps_decide_what_runs_next_data()
{
    QTest::addColumn<QList<int>>("answers"); // what the first step answers, turn by turn
    QTest::addColumn<QStringList>("ran");
    QTest::addColumn<int>("failures");
    const int done = static_cast<int>(Step::Done);
    const int again = static_cast<int>(Step::Again);
    const int failed = static_cast<int>(Step::Failed);
    const int thrown = -1;
    QTest::newRow("done goes on") << QList<int> {done} << QStringList {"first", "|", "second"} << 0;
    QTest::newRow("again runs the step in the next turn")
        << QList<int> {again, again, done}
        << QStringList {"first", "|", "first", "|", "first", "|", "second"} << 0;
    QTest::newRow("failed ends the chain") << QList<int> {failed} << QStringList {"first"} << 0;
    QTest::newRow("a throw ends the chain and is reported")
        << QList<int> {thrown} << QStringList {"first"} << 1;
}

void TestSliceScheduler::chain_steps_decide_what_runs_next()
{
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, ran);
    QFETCH(int, failures);

    SliceScheduler scheduler;
    QSignalSpy failed(&scheduler, &SliceScheduler::task_failed);
    TurnJournal journal;
    int turn = 0;
    scheduler.run_chain({[&] {
                             journal.note(QStringLiteral("first"));
                             const int answer = answers.at(turn++);
                             if (answer < 0)
                                 throw std::runtime_error("étape en échec");
                             return static_cast<Step>(answer);
                         },
                         [&] {
                             journal.note(QStringLiteral("second"));
                             return Step::Done;
                         }});
    journal.start_turn_marks();
    QVERIFY(journal.run_until([&] { return !scheduler.chain_running(); }));

    QCOMPARE(journal.lines(), ran);
    QCOMPARE(failed.size(), failures);
    if (failures > 0)
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("étape en échec"));
}

// A step that waits is not run again turn after turn: the queue behind the chain runs, and
// the step runs again once resumed; drain() runs it again at once.
void TestSliceScheduler::a_waiting_step_lets_the_queue_run_until_resumed()
{
    SliceScheduler scheduler;
    TurnJournal journal;
    bool ready = false;
    scheduler.run_chain({[&] {
                             journal.note(QStringLiteral("wait"));
                             return ready ? Step::Done : Step::Wait;
                         },
                         noting_step(journal, QStringLiteral("after"))});
    scheduler.enqueue(noting(journal, QStringLiteral("queued")));
    scheduler.resume_chain(); // nothing waits yet: no extra run
    journal.start_turn_marks();
    QVERIFY(journal.run_until([&] { return journal.lines().contains(QStringLiteral("queued")); }));
    QTest::qWait(30);
    QCOMPARE(journal.lines().count(QStringLiteral("wait")), 1);
    QVERIFY(scheduler.chain_running());

    scheduler.resume_chain(); // still not ready: it waits again
    QVERIFY(journal.run_until([&] { return journal.lines().count(QStringLiteral("wait")) == 2; }));
    QVERIFY(scheduler.chain_running());
    ready = true;
    scheduler.resume_chain();
    QVERIFY(journal.run_until([&] { return !scheduler.chain_running(); }));
    QCOMPARE(journal.lines().filter(QRegularExpression("^[a-z]")),
             (QStringList {"wait", "queued", "wait", "wait", "after"}));

    int runs = 0;
    scheduler.run_chain({[&] { return ++runs < 3 ? Step::Wait : Step::Done; }});
    scheduler.drain();
    QCOMPARE(runs, 3);
    QVERIFY(!scheduler.chain_running());
}

void TestSliceScheduler::a_failing_task_is_reported_and_the_queue_goes_on()
{
    SliceScheduler scheduler;
    QSignalSpy failed(&scheduler, &SliceScheduler::task_failed);
    TurnJournal journal;
    scheduler.enqueue(noting(journal, QStringLiteral("before")));
    scheduler.enqueue([] { throw std::runtime_error("disque plein"); });
    scheduler.enqueue([] { throw 42; });
    scheduler.enqueue(noting(journal, QStringLiteral("after")));
    QVERIFY(journal.run_until([&] { return journal.lines().contains(QStringLiteral("after")); }));

    QCOMPARE(journal.lines(), (QStringList {"before", "after"}));
    QCOMPARE(failed.size(), 2);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("disque plein"));
    QCOMPARE(failed.at(1).at(0).toString(), QStringLiteral("erreur inconnue"));
}

// Two subscribers asking several times within one slice: each one's refresh runs once, its
// latest task, after the slice's tasks and in the order of the first requests.
void TestSliceScheduler::refreshes_are_coalesced_per_subscriber_at_the_end_of_the_slice()
{
    SliceScheduler scheduler;
    TurnJournal journal;
    QObject collect_tab;
    QObject memory_tab;
    for (int i = 1; i <= 3; ++i) {
        scheduler.enqueue([&, i] {
            journal.note(QStringLiteral("event %1").arg(i));
            scheduler.request_refresh(&collect_tab,
                                      noting(journal, QStringLiteral("collect %1").arg(i)));
            if (i == 1)
                scheduler.request_refresh(&memory_tab, noting(journal, QStringLiteral("memory")));
        });
    }
    journal.start_turn_marks();
    QVERIFY(journal.run_until([&] { return journal.lines().contains(QStringLiteral("memory")); }));
    QCOMPARE(journal.lines(),
             (QStringList {"event 1", "event 2", "event 3", "collect 3", "memory"}));

    // A refresh asked for later runs again, in a slice of its own.
    scheduler.request_refresh(&collect_tab, noting(journal, QStringLiteral("collect again")));
    QVERIFY(journal.run_until(
        [&] { return journal.lines().contains(QStringLiteral("collect again")); }));
    QCOMPARE(journal.lines().mid(5), QStringList {"collect again"});
}

void TestSliceScheduler::a_refresh_of_a_destroyed_subscriber_does_not_run()
{
    SliceScheduler scheduler;
    TurnJournal journal;
    auto tab = std::make_unique<QObject>();
    QObject kept;
    scheduler.request_refresh(tab.get(), noting(journal, QStringLiteral("closed tab")));
    scheduler.request_refresh(&kept, noting(journal, QStringLiteral("kept tab")));
    tab.reset();
    QVERIFY(
        journal.run_until([&] { return journal.lines().contains(QStringLiteral("kept tab")); }));
    QCOMPARE(journal.lines(), QStringList {"kept tab"});
}

// What closing the window relies on: nothing queued is left behind, nor what it queues.
void TestSliceScheduler::drain_runs_everything_at_once()
{
    SliceScheduler scheduler;
    TurnJournal journal;
    QObject tab;
    scheduler.enqueue([&] {
        journal.note(QStringLiteral("event"));
        scheduler.request_refresh(&tab, noting(journal, QStringLiteral("refresh")));
        scheduler.run_chain({[&] {
            journal.note(QStringLiteral("step"));
            scheduler.enqueue(noting(journal, QStringLiteral("queued by the step")));
            return Step::Done;
        }});
    });
    scheduler.enqueue(noting(journal, QStringLiteral("second event")));

    scheduler.drain();
    QCOMPARE(journal.lines(),
             (QStringList {"event", "step", "second event", "queued by the step", "refresh"}));
    QVERIFY(!scheduler.chain_running());
}

// A step that waits for what never comes neither holds drain() past its deadline nor spins:
// the chain ends there, its later steps dropped, and the queue behind it still runs.
void TestSliceScheduler::drain_ends_a_chain_still_waiting_at_its_deadline()
{
    SliceScheduler scheduler;
    QSignalSpy ended(&scheduler, &SliceScheduler::chain_ended);
    TurnJournal journal;
    int runs = 0;
    scheduler.run_chain({[&] {
                             ++runs;
                             return Step::Wait;
                         },
                         noting_step(journal, QStringLiteral("after"))});
    scheduler.enqueue(noting(journal, QStringLiteral("queued")));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!scheduler.drain(QDeadlineTimer(200)));
    QVERIFY(clock.elapsed() >= 200);
    QVERIFY(clock.elapsed() < 1000);
    // About one run per millisecond, not a busy loop.
    QVERIFY2(runs < 1000, qPrintable(QString::number(runs)));
    QVERIFY(!scheduler.chain_running());
    QCOMPARE(ended.size(), 1);
    QCOMPARE(journal.lines(), QStringList {QStringLiteral("queued")});

    // The next chain runs as usual.
    scheduler.run_chain({noting_step(journal, QStringLiteral("next"))});
    QVERIFY(scheduler.drain(QDeadlineTimer(0)));
    QCOMPARE(journal.lines(), (QStringList {"queued", "next"}));
}

QTEST_GUILESS_MAIN(TestSliceScheduler)
#include "test_slice_scheduler.moc"
