#pragma once

#include <QObject>
#include <QString>

class QSystemTrayIcon;

// Shows a watch's notice as a message of a tray icon bearing the window's icon, where the
// desktop has no notification service (Windows); clicking the message asks to open the
// window, as the notification's default action does.
class WatchTrayNotice : public QObject
{
    Q_OBJECT
public:
    explicit WatchTrayNotice(QObject *parent = nullptr);

    // False, showing nothing, where the desktop has no tray.
    bool show(const QString &text);

Q_SIGNALS:
    void open_requested();

private:
    QSystemTrayIcon *const m_tray;
};
