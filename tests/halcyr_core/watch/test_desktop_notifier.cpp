// The notifier against a fake notification service that the test owns on a private session
// bus (run by tests/support/with_session_bus): the call as the service receives it, the
// default action that asks to open the window, and the answer of a bus without the service.

#include "watch/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

struct NotifyCall
{
    QString app_name;
    uint replaces_id = 0;
    QString app_icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expire_timeout = 0;
};

// Owns org.freedesktop.Notifications on a connection of its own and records every Notify.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QList<NotifyCall> calls;

public Q_SLOTS:
    uint Notify(const QString &app_name, uint replaces_id, const QString &app_icon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int expire_timeout)
    {
        calls.append(
            {app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout});
        return m_next_id++;
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString &action_key);
    void NotificationClosed(uint id, uint reason);

private:
    uint m_next_id = 41;
};

const QString SERVICE_CONNECTION = QStringLiteral("fake-notification-service");

class FakeService
{
public:
    FakeService()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, SERVICE_CONNECTION))
    {
        QVERIFY2(m_bus.isConnected(), "no private session bus: run under with_session_bus");
        QVERIFY(m_bus.registerObject(DesktopNotifier::PATH, &fake,
                                     QDBusConnection::ExportAllSlots
                                         | QDBusConnection::ExportAllSignals));
        QVERIFY(m_bus.registerService(DesktopNotifier::SERVICE));
    }
    ~FakeService()
    {
        m_bus.unregisterService(DesktopNotifier::SERVICE);
        m_bus.unregisterObject(DesktopNotifier::PATH);
        QDBusConnection::disconnectFromBus(SERVICE_CONNECTION);
    }
    FakeService(const FakeService &) = delete;
    FakeService &operator=(const FakeService &) = delete;

    FakeNotifications fake;

private:
    QDBusConnection m_bus;
};

const QString BODY = QStringLiteral(
    "🎯 2 nouvelle(s) page(s) montrent votre identifiant. ⏰ 1 demande(s) en retard.");

} // namespace

class TestDesktopNotifier : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void a_bus_without_the_service_offers_nothing();
    void the_service_receives_the_notification();
    void the_default_action_asks_to_open_the_window();
};

void TestDesktopNotifier::a_bus_without_the_service_offers_nothing()
{
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    DesktopNotifier notifier;
    QVERIFY(!notifier.available());
    QSignalSpy failed(&notifier, &DesktopNotifier::failed);
    notifier.notify(BODY);
    QVERIFY(failed.wait(5000));
}

void TestDesktopNotifier::the_service_receives_the_notification()
{
    FakeService service;
    DesktopNotifier notifier;
    QVERIFY(notifier.available());

    QSignalSpy shown(&notifier, &DesktopNotifier::shown);
    QSignalSpy failed(&notifier, &DesktopNotifier::failed);
    notifier.notify(BODY);
    QVERIFY(shown.wait(5000));
    QCOMPARE(failed.count(), 0);

    QCOMPARE(service.fake.calls.size(), 1);
    const NotifyCall &call = service.fake.calls.first();
    QCOMPARE(shown.first().first().toUInt(), 41u);
    QCOMPARE(call.app_name, QStringLiteral("Ombrelis Pro"));
    QCOMPARE(call.replaces_id, 0u);
    QCOMPARE(call.app_icon, QStringLiteral("fr.halcyr_creations.OmbrelisPro"));
    QVERIFY(!call.summary.isEmpty());
    QCOMPARE(call.body, BODY);
    QCOMPARE(call.actions, (QStringList {"default", "Ouvrir"}));
    QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(),
             QStringLiteral("fr.halcyr_creations.OmbrelisPro"));
    QCOMPARE(call.expire_timeout, -1);
}

void TestDesktopNotifier::the_default_action_asks_to_open_the_window()
{
    FakeService service;
    DesktopNotifier notifier;
    QSignalSpy shown(&notifier, &DesktopNotifier::shown);
    notifier.notify(BODY);
    QVERIFY(shown.wait(5000));
    const uint id = shown.first().first().toUInt();

    QSignalSpy open(&notifier, &DesktopNotifier::open_requested);
    QSignalSpy closed(&notifier, &DesktopNotifier::closed);
    // Another program's notification, and another action of this one, open nothing.
    Q_EMIT service.fake.ActionInvoked(id + 1, QStringLiteral("default"));
    Q_EMIT service.fake.ActionInvoked(id, QStringLiteral("autre"));
    Q_EMIT service.fake.NotificationClosed(id + 1, 2);
    Q_EMIT service.fake.ActionInvoked(id, QStringLiteral("default"));
    QVERIFY(open.wait(5000));
    QCOMPARE(open.count(), 1);
    QCOMPARE(closed.count(), 0);

    Q_EMIT service.fake.NotificationClosed(id, 2);
    QVERIFY(closed.wait(5000));
    QCOMPARE(open.count(), 1);
}

QTEST_GUILESS_MAIN(TestDesktopNotifier)
#include "test_desktop_notifier.moc"
