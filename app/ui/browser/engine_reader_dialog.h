#pragma once

#include "config.h"
#include "contacts/result_page_links.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QStringList>

class BrowserProfile;
class ConfinedPage;
class HostConfinement;
class QLabel;
class QPushButton;
class QTimer;
class QWebEngineView;

// The browser panel that reads one engine's result pages: it loads the engine's queries one
// after the other, paced as the scan paces an engine, and reads each result page's organic
// links from the settled page (its DOM as HTML, through the result-page reader of the
// scan). When the engine shows a challenge or a consent page instead, it says so and waits
// for the person to pass it in the panel — it never clicks or solves anything itself — up
// to BROWSER_VERIFICATION_WAIT_S, which "⏳ Prolonger l'attente" extends and "Arrêter" ends.
class EngineReaderDialog : public QDialog
{
    Q_OBJECT
public:
    struct Reading
    {
        int engine = 0; // SearchEngines order
        QString name;
        QStringList urls; // the engine's query URLs, in order
        QStringList hosts; // what its pages may request
        // Between one query's answer and the start of the next, as the scan paces an engine.
        int interval_ms = ENGINE_REQUEST_INTERVAL_MS;
    };

    // How long a loaded page may stay without results or challenge before it counts as read
    // (empty), or as a script wall the person must pass.
    static constexpr int SETTLE_MS = 1500;
    // How often the loaded page is read again while settling or waiting for the person.
    static constexpr int POLL_MS = 250;

    EngineReaderDialog(BrowserProfile &profile, Reading reading, QWidget *parent = nullptr);
    ~EngineReaderDialog() override;

    // Checks the hosts' addresses, then loads the first query.
    void start();
    ConfinedPage &page() const { return *m_page; }

Q_SIGNALS:
    // A result page was read: its organic results, with the title and extract the page
    // showed for each (maybe none), for the `query`th URL of the reading; then its links.
    void results_read(int engine, int query, const QList<OrganicResult> &results);
    void page_read(int engine, const QStringList &links);
    // The reading is over: every query read (`completed`), or stopped by the person, by the
    // end of the wait, or because no host could be reached.
    void ended(int engine, int pages_read, int links, bool completed);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    enum class Phase { Checking, Loading, Settling, Verifying, Pacing, Ended };

    void load(int query);
    void poll();
    void read_html(const QString &html);
    void take(const QList<OrganicResult> &results);
    void wait_for_person();
    void finish(bool completed, const QString &status);
    void show_wait();

    BrowserProfile &m_profile;
    Reading m_reading;
    HostConfinement *m_confinement;
    ConfinedPage *m_page;
    QWebEngineView *m_view;
    QLabel *m_engine_label;
    QLabel *m_query_label;
    QLabel *m_status_label;
    QLabel *m_wait_label;
    QPushButton *m_extend_button;
    QPushButton *m_stop_button;
    QTimer *m_poll_timer;

    Phase m_phase = Phase::Checking;
    int m_query = -1;
    int m_pages_read = 0;
    int m_links = 0;
    bool m_reading_html = false;
    // Since the engine answered the current query: the next one starts at least the
    // reading's interval later.
    QElapsedTimer m_since_answer;
    QElapsedTimer m_since_loaded; // since the current page's last load finished
    QDeadlineTimer m_wait_deadline;
};
