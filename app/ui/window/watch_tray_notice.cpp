/*
 * Keeps one tray icon per notice, hidden until a message is sent, and turns a click on that
 * message into open_requested.
 */
#include "ui/window/watch_tray_notice.h"

#include "watch/desktop_notifier.h"

#include <QApplication>
#include <QSystemTrayIcon>

WatchTrayNotice::WatchTrayNotice(QObject *parent)
    : QObject(parent), m_tray(new QSystemTrayIcon(QApplication::windowIcon(), this))
{
    m_tray->setToolTip(DesktopNotifier::SUMMARY);
    connect(m_tray, &QSystemTrayIcon::messageClicked, this, &WatchTrayNotice::open_requested);
}

bool WatchTrayNotice::show(const QString &text)
{
    // Tested before the icon is shown, so on false the caller can simply delete the notice.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    // A message needs its icon in the tray.
    m_tray->show();
    m_tray->showMessage(DesktopNotifier::SUMMARY, text, QApplication::windowIcon());
    return true;
}
