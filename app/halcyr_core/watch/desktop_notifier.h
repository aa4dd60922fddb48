#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusPendingCallWatcher;

// Shows one notification through the desktop's notification service
// (org.freedesktop.Notifications on the session bus), under the program's name and icon, with
// a default action "Ouvrir". Every outcome comes as a signal, after the call returns to the
// event loop: shown() or failed(), then open_requested() when the person clicks the
// notification, and closed() when it goes away.
class DesktopNotifier : public QObject
{
    Q_OBJECT
public:
    inline static const QString SERVICE = QStringLiteral("org.freedesktop.Notifications");
    inline static const QString PATH = QStringLiteral("/org/freedesktop/Notifications");
    inline static const QString SUMMARY = QStringLiteral("Ombrelis Pro — surveillance");

    explicit DesktopNotifier(QObject *parent = nullptr);

    // The service is on the session bus, or the bus can start it.
    bool available() const;
    // Sends `body` as a new notification.
    void notify(const QString &body);

Q_SIGNALS:
    void shown(uint id);
    // The notification could not be shown (no bus, no service, or the service refused it):
    // the caller shows it another way.
    void failed(const QString &reason);
    // The person clicked the notification (its default action).
    void open_requested();
    void closed();

private Q_SLOTS:
    void on_action_invoked(uint id, const QString &action);
    void on_notification_closed(uint id, uint reason);

private:
    void on_reply(QDBusPendingCallWatcher *watcher);

    QDBusConnection m_bus;
    // The id the service gave the notification; 0 until it answers.
    uint m_id = 0;
};
