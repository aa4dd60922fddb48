#include "ui/browser/browser_profile.h"

#include "ui/browser/host_confinement.h"

#include <QDir>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

BrowserProfile::BrowserProfile(const QString &folder, const QStringList &hosts, QObject *parent)
    : QObject(parent),
      m_confinement(new HostConfinement(hosts, AddressPolicy::from_environment(), this)),
      m_profile(new QWebEngineProfile(QStringLiteral("ombrelis"), this))
{
    const QString path = QDir(folder).absolutePath();
    QDir().mkpath(path);
    m_profile->setPersistentStoragePath(path);
    m_profile->setCachePath(path + QStringLiteral("/cache"));
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    m_profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    m_profile->setSpellCheckEnabled(false);
    m_profile->setUrlRequestInterceptor(m_confinement);
    connect(m_profile, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest *download) { download->cancel(); });

    QWebEngineSettings *settings = m_profile->settings();
    using S = QWebEngineSettings;
    for (const S::WebAttribute off :
         {S::JavascriptCanOpenWindows, S::JavascriptCanAccessClipboard, S::JavascriptCanPaste,
          S::LocalContentCanAccessRemoteUrls, S::PluginsEnabled, S::PdfViewerEnabled,
          S::FullScreenSupportEnabled, S::ScreenCaptureEnabled, S::DnsPrefetchEnabled,
          S::AllowGeolocationOnInsecureOrigins, S::AllowWindowActivationFromJavaScript,
          S::NavigateOnDropEnabled, S::HyperlinkAuditingEnabled, S::AutoLoadIconsForPage})
        settings->setAttribute(off, false);
    settings->setAttribute(S::WebRTCPublicInterfacesOnly, true);
    m_confinement->check_addresses();
}

BrowserProfile::~BrowserProfile()
{
    // The profile goes before the interceptor it holds.
    delete m_profile;
}

void BrowserProfile::clear_cookies()
{
    m_profile->cookieStore()->deleteAllCookies();
    m_profile->clearHttpCache();
}
