// The notifier where no session bus answers (CTest's own environment): nothing is
// available, and a notification fails so that the caller can show it another way.

#include "watch/desktop_notifier.h"

#include <QSignalSpy>
#include <QtTest>

class TestDesktopNotifierWithoutBus : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void without_a_bus_a_notification_fails();
};

void TestDesktopNotifierWithoutBus::without_a_bus_a_notification_fails()
{
    DesktopNotifier notifier;
    QVERIFY(!notifier.available());

    QSignalSpy failed(&notifier, &DesktopNotifier::failed);
    QSignalSpy shown(&notifier, &DesktopNotifier::shown);
    notifier.notify(QStringLiteral("⏰ 1 demande(s) en retard."));
    QVERIFY(failed.wait(5000));
    QCOMPARE(shown.count(), 0);
}

QTEST_GUILESS_MAIN(TestDesktopNotifierWithoutBus)
#include "test_desktop_notifier_without_bus.moc"
