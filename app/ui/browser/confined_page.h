#pragma once

#include <QWebEnginePage>

class HostConfinement;

// A page of the built-in browser that keeps to its confinement's hosts: a navigation
// elsewhere is refused, a result link the person clicks opens in the desktop's browser
// instead, no pop-up window is ever made, no permission (location, notifications, camera,
// microphone, screen, clipboard...) is ever granted.
class ConfinedPage : public QWebEnginePage
{
    Q_OBJECT
public:
    // `confinement` filters every request of the page and must outlive it.
    ConfinedPage(QWebEngineProfile *profile, HostConfinement &confinement,
                 QObject *parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool is_main_frame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    // Hands a link the person followed to the desktop's browser: the target of an engine's
    // redirect link, or else the link itself.
    static void open_outside(const QUrl &url);

    HostConfinement &m_confinement;
};
