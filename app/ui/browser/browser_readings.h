#pragma once

#include "config.h"
#include "contacts/result_page_links.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class BrowserProfile;
class EngineReaderDialog;
class QWidget;

// The engines read through the built-in browser, one panel at a time, in the order asked:
// owns the browser's profile (made with the first reading) and the open panel.
class BrowserReadings : public QObject
{
    Q_OBJECT
public:
    // Where the profile lives, and what each engine's pages may request
    // (EngineBrowserHosts by default).
    struct Setup
    {
        QString profile_folder;
        std::function<QStringList(int engine)> hosts;
        // The URL the panel loads for a query URL of the scan (itself by default).
        std::function<QUrl(const QUrl &)> route;
        // Between one query's answer and the next query of an engine.
        int interval_ms = ENGINE_REQUEST_INTERVAL_MS;
    };

    // `parent_widget` is the panels' parent.
    BrowserReadings(Setup setup, QWidget *parent_widget);
    ~BrowserReadings() override;

    // Reads `urls`, the engine's query URLs, once the readings asked before are over.
    void read(int engine, const QString &name, const QStringList &urls);
    // Whether `engine` is being read or waits for its turn.
    bool reading(int engine) const;
    // Deletes the profile's cookies and cache; starts the profile if no reading has yet.
    void clear_cookies();
    // Whether some engine is being read or waits for its turn.
    bool active() const;
    // The open panel, if any.
    EngineReaderDialog *panel() const;

Q_SIGNALS:
    // A result page read for `query_url`, one of the engine's query URLs as given to read().
    void results_read(int engine, const QString &query_url, const QList<OrganicResult> &results);
    void page_read(int engine, const QStringList &links);
    void ended(int engine, int pages_read, int links, bool completed);

private:
    struct Pending
    {
        int engine;
        QString name;
        QStringList urls;
    };

    void open_next();
    BrowserProfile &profile();

    Setup m_setup;
    QWidget *m_parent_widget;
    std::unique_ptr<BrowserProfile> m_profile;
    QList<Pending> m_queue;
    QPointer<EngineReaderDialog> m_panel;
    int m_panel_engine = -1;
    QStringList m_panel_urls; // the open panel's query URLs, as given to read()
};
