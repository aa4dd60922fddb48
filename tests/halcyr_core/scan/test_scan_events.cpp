// The repetition of the scan events from the worker's object onto the session's: every
// signal is repeated, each emission through one posted task, in emission order and with
// the same values.

#include "scan/scan_events.h"
#include "support/scan_worker_harness.h"

#include <QtTest>

namespace {

// Tells whether a signal has a receiver, which QObject keeps to its subclasses.
class ProbedEvents : public ScanEvents
{
public:
    using QObject::isSignalConnected;
};

} // namespace

// The first test checks the wiring through the meta-object without emitting anything; the second
// emits each signal once and follows the values to the target. A new signal has to be added to
// both.
class TestScanEvents : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void every_signal_is_repeated();
    void emissions_are_repeated_in_order_through_the_posted_tasks();
};

void TestScanEvents::every_signal_is_repeated()
{
    ProbedEvents source;
    ScanEvents target;
    QObject context;
    source.repeat_on(target, context, [](const std::function<void()> &) {});

    const QMetaObject &meta = ScanEvents::staticMetaObject;
    int signals_seen = 0;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        ++signals_seen;
        QVERIFY2(source.isSignalConnected(method), method.methodSignature().constData());
    }
    QCOMPARE(signals_seen, 14);
}

void TestScanEvents::emissions_are_repeated_in_order_through_the_posted_tasks()
{
    ScanEvents source;
    ScanEvents target;
    QObject context;
    // Holds the tasks instead of running them, so the test can look at the state between posting
    // and execution.
    QList<std::function<void()>> posted;
    source.repeat_on(target, context,
                     [&posted](std::function<void()> task) { posted.append(std::move(task)); });
    // The recorder listens to the target and is attached before the first emission, so a signal
    // delivered too early would show up in its events.
    ScanRecorder recorder(target, true);

    {
        Q_EMIT source.progress(QStringLiteral("🟢 Analyse 1/1 — a.fr"));
        Q_EMIT source.eta(QStringLiteral("Recherche terminée"));
        Q_EMIT source.percent(100);
        Q_EMIT source.domain_summary(QStringLiteral("a.fr"), 3, 1, 1, 1);
        Q_EMIT source.email_found(QStringLiteral("c@a.fr"), QStringLiteral("https://a.fr"),
                                  QStringLiteral("a.fr"));
        Q_EMIT source.phone_found(QStringLiteral("01 23 45 67 89"), QStringLiteral("https://a.fr"),
                                  QStringLiteral("a.fr"));
        Q_EMIT source.address_found(QStringLiteral("1 rue A 75001 Paris"),
                                    QStringLiteral("https://a.fr"), QStringLiteral("a.fr"));
        // The excerpt "… 06.12 …" is absent from the recorded event expected below, so this test
        // does not check that it arrives intact.
        Q_EMIT source.evidence_found({QStringLiteral("06 12 34 56 78"),
                                      QStringLiteral("https://a.fr/p"), QStringLiteral("a.fr"),
                                      QStringLiteral("phone"), QStringLiteral("06.12.34.56.78"),
                                      QStringLiteral("… 06.12 …"), QStringLiteral("Annonce")});
        Q_EMIT source.pages_without_term(
            {QStringLiteral("https://a.fr/"), QStringLiteral("https://a.fr/contact")});
        Q_EMIT source.engine_updated(0, QStringLiteral("Google"), 1, 1, 2, QStringLiteral("OK"));
        Q_EMIT source.scan_tally(3, 4, 3);
        Q_EMIT source.finished(ScanOutcome::failed(QStringLiteral("disque plein")), 1);
    }
    // The connections are queued: nothing reaches the target before the event loop runs,
    // and then only through the posted tasks.
    QVERIFY(posted.isEmpty());
    // Delivers only the queued calls addressed to context, without running an event loop. This
    // works because repeat_on() uses context as the receiver of its connections.
    QCoreApplication::sendPostedEvents(&context, QEvent::MetaCall);
    // Twelve emissions give twelve tasks: none is merged with another or dropped.
    QCOMPARE(posted.size(), 12);
    // Delivering the queued calls only posts the tasks; the target emits nothing until they are
    // run.
    QVERIFY(recorder.events().isEmpty());
    for (const std::function<void()> &task : std::as_const(posted))
        task();

    const auto ev = &ScanRecorder::event;
    // The expected list is wrapped in parentheses because the preprocessor would otherwise split
    // the macro's arguments at the commas inside the braces.
    QCOMPARE(
        recorder.events(),
        (QStringList {
            ev("progress", {"🟢 Analyse 1/1 — a.fr"}), ev("eta", {"Recherche terminée"}),
            ev("percent", {"100"}), ev("domain_summary", {"a.fr", "3", "1", "1", "1"}),
            ev("email_found", {"c@a.fr", "https://a.fr", "a.fr"}),
            ev("phone_found", {"01 23 45 67 89", "https://a.fr", "a.fr"}),
            ev("address_found", {"1 rue A 75001 Paris", "https://a.fr", "a.fr"}),
            ev("evidence_found",
               {"06 12 34 56 78", "https://a.fr/p", "a.fr", "phone", "06.12.34.56.78", "Annonce"}),
            ev("pages_without_term", {"https://a.fr/", "https://a.fr/contact"}),
            ev("engine_updated", {"0", "Google", "1", "1", "2", "OK"}),
            ev("scan_tally", {"3", "4", "3"}), ev("finished", {"failed: disque plein", "1"})}));
}

// A QCoreApplication is enough here, since the test uses posted events but no window or GUI class.
QTEST_GUILESS_MAIN(TestScanEvents)
#include "test_scan_events.moc"
