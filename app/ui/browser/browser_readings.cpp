#include "ui/browser/browser_readings.h"

#include "contacts/engine_browser_hosts.h"
#include "contacts/search_engines.h"
#include "ui/browser/browser_profile.h"
#include "ui/browser/engine_reader_dialog.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>

BrowserReadings::BrowserReadings(Setup setup, QWidget *parent_widget)
    : QObject(parent_widget), m_setup(std::move(setup)), m_parent_widget(parent_widget)
{
    if (!m_setup.hosts)
        m_setup.hosts = &EngineBrowserHosts::of;
    if (!m_setup.route)
        m_setup.route = [](const QUrl &url) { return url; };
}

BrowserReadings::~BrowserReadings()
{
    // The panel's page goes before the profile.
    delete m_panel;
}

void BrowserReadings::read(int engine, const QString &name, const QStringList &urls)
{
    if (reading(engine))
        return;
    m_queue.append({engine, name, urls});
    if (!m_panel)
        open_next();
}

bool BrowserReadings::active() const
{
    return m_panel || !m_queue.isEmpty();
}

EngineReaderDialog *BrowserReadings::panel() const
{
    return m_panel;
}

bool BrowserReadings::reading(int engine) const
{
    return (m_panel && m_panel_engine == engine)
        || std::any_of(m_queue.begin(), m_queue.end(),
                       [engine](const Pending &pending) { return pending.engine == engine; });
}

void BrowserReadings::clear_cookies()
{
    profile().clear_cookies();
}

BrowserProfile &BrowserReadings::profile()
{
    if (!m_profile) {
        QStringList every;
        for (int engine = 0; engine < SearchEngines::all().size(); ++engine)
            every += m_setup.hosts(engine);
        m_profile = std::make_unique<BrowserProfile>(m_setup.profile_folder, every);
    }
    return *m_profile;
}

void BrowserReadings::open_next()
{
    if (m_queue.isEmpty())
        return;
    const Pending next = m_queue.takeFirst();
    BrowserProfile &browser = profile();
    EngineReaderDialog::Reading reading {
        next.engine, next.name, {}, m_setup.hosts(next.engine), m_setup.interval_ms};
    for (const QString &url : next.urls)
        reading.urls.append(m_setup.route(QUrl(url)).toString());
    m_panel = new EngineReaderDialog(browser, std::move(reading), m_parent_widget);
    m_panel_engine = next.engine;
    m_panel_urls = next.urls;
    connect(m_panel, &EngineReaderDialog::results_read, this,
            [this](int engine, int query, const QList<OrganicResult> &results) {
                Q_EMIT results_read(engine, m_panel_urls.value(query), results);
            });
    connect(m_panel, &EngineReaderDialog::page_read, this, &BrowserReadings::page_read);
    connect(m_panel, &EngineReaderDialog::ended, this,
            [this](int engine, int pages_read, int links, bool completed) {
                EngineReaderDialog *ended_panel = m_panel;
                m_panel = nullptr;
                m_panel_engine = -1;
                ended_panel->hide();
                ended_panel->deleteLater();
                Q_EMIT ended(engine, pages_read, links, completed);
                // The next panel opens once this one is gone.
                QTimer::singleShot(0, this, &BrowserReadings::open_next);
            });
    m_panel->show();
    m_panel->start();
}
