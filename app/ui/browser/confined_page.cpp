#include "ui/browser/confined_page.h"

#include "contacts/result_page_links.h"
#include "ui/browser/host_confinement.h"

#include <QDesktopServices>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>

ConfinedPage::ConfinedPage(QWebEngineProfile *profile, HostConfinement &confinement,
                           QObject *parent)
    : QWebEnginePage(profile, parent), m_confinement(confinement)
{
    setUrlRequestInterceptor(&m_confinement);
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    // A link opened in a new window by the person (target="_blank", a middle click) goes to
    // the desktop; a window the page's script asks for is never made.
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [](QWebEngineNewWindowRequest &request) {
                if (request.isUserInitiated())
                    open_outside(request.requestedUrl());
            });
}

bool ConfinedPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool is_main_frame)
{
    if (type == NavigationTypeLinkClicked && is_main_frame) {
        QString target;
        try {
            target = ResultPageLinks::organic_target(url.toString());
        } catch (...) {
            // A link whose domain cannot be read is no result link.
        }
        if (!target.isEmpty() || !m_confinement.lists(url)) {
            open_outside(url);
            return false;
        }
    }
    return m_confinement.permits(url);
}

QWebEnginePage *ConfinedPage::createWindow(WebWindowType)
{
    return nullptr;
}

void ConfinedPage::open_outside(const QUrl &url)
{
    QString target;
    try {
        target = ResultPageLinks::organic_target(url.toString());
    } catch (...) {
        // Opened as it is.
    }
    const QUrl opened = target.isEmpty() ? url : QUrl(target);
    if (opened.scheme() == QLatin1String("https") || opened.scheme() == QLatin1String("http"))
        QDesktopServices::openUrl(opened);
}
