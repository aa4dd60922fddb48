#include "watch/desktop_notifier.h"

#include "config.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString INTERFACE = QStringLiteral("org.freedesktop.Notifications");
const QString DEFAULT_ACTION = QStringLiteral("default");
// Lets the server show the notification until the person dismisses it, as it sees fit.
constexpr int SERVER_DEFAULT_TIMEOUT = -1;

} // namespace

DesktopNotifier::DesktopNotifier(QObject *parent)
    : QObject(parent), m_bus(QDBusConnection::sessionBus())
{
    if (!m_bus.isConnected())
        return;
    m_bus.connect(SERVICE, PATH, INTERFACE, QStringLiteral("ActionInvoked"), this,
                  SLOT(on_action_invoked(uint, QString)));
    m_bus.connect(SERVICE, PATH, INTERFACE, QStringLiteral("NotificationClosed"), this,
                  SLOT(on_notification_closed(uint, uint)));
}

bool DesktopNotifier::available() const
{
    if (!m_bus.isConnected())
        return false;
    const QDBusConnectionInterface *bus = m_bus.interface();
    if (bus == nullptr)
        return false;
    if (bus->isServiceRegistered(SERVICE).value())
        return true;
    const QDBusReply<QStringList> activatable = bus->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(SERVICE);
}

void DesktopNotifier::notify(const QString &body)
{
    m_id = 0;
    if (!m_bus.isConnected()) {
        // Qt gives no pending call to watch without a bus: the failure comes the same way.
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT failed(QStringLiteral("aucun bus de session")); },
            Qt::QueuedConnection);
        return;
    }
    QDBusMessage call
        = QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, QStringLiteral("Notify"));
    call << APP_NAME << uint(0) << APP_ID << SUMMARY << body
         << QStringList {DEFAULT_ACTION, QStringLiteral("Ouvrir")}
         << QVariantMap {{QStringLiteral("desktop-entry"), APP_ID}} << SERVER_DEFAULT_TIMEOUT;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &DesktopNotifier::on_reply);
}

void DesktopNotifier::on_reply(QDBusPendingCallWatcher *watcher)
{
    watcher->deleteLater();
    const QDBusPendingReply<uint> reply = *watcher;
    if (reply.isError()) {
        Q_EMIT failed(reply.error().message());
        return;
    }
    m_id = reply.value();
    Q_EMIT shown(m_id);
}

void DesktopNotifier::on_action_invoked(uint id, const QString &action)
{
    if (m_id != 0 && id == m_id && action == DEFAULT_ACTION)
        Q_EMIT open_requested();
}

void DesktopNotifier::on_notification_closed(uint id, uint)
{
    if (m_id != 0 && id == m_id)
        Q_EMIT closed();
}
