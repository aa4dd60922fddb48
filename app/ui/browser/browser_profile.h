#pragma once

#include <QObject>
#include <QStringList>

class HostConfinement;
class QWebEngineProfile;

// The built-in browser's one profile: persistent in `folder` (cookies, cache, storage), so
// that a consent given or a challenge passed lasts; no download ever starts; a request to a
// host outside `hosts` (every engine's) is refused for every page of it, and so is one whose
// address is in the user's network. Chromium starts with the first profile: make it only
// when a reading starts.
class BrowserProfile : public QObject
{
    Q_OBJECT
public:
    BrowserProfile(const QString &folder, const QStringList &hosts, QObject *parent = nullptr);
    ~BrowserProfile() override;

    QWebEngineProfile *profile() const { return m_profile; }
    // The profile-wide confinement; its addresses are checked from the start.
    HostConfinement &confinement() const { return *m_confinement; }
    // Deletes every cookie of the profile and empties its HTTP cache.
    void clear_cookies();

private:
    HostConfinement *m_confinement;
    QWebEngineProfile *m_profile;
};
