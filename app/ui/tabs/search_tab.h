#pragma once

#include "privacy/data_classifier.h"
#include "scan/search_launch.h"
#include "search/search_result.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class WindowContext;

// The "🔎 Recherche" tab: the query, the search button, the tab's sound switch, a line of
// first steps until the first search, and the results table. A search shows its results at
// once and hands them to the database writer; once the search itself is stored it hands over
// to the scan. One press runs one search, even when the events it processes deliver another
// press. From a search's start to the end of its scan the button and the field's Enter key
// do nothing.
class SearchTab : public QWidget
{
    Q_OBJECT

public:
    explicit SearchTab(WindowContext &context, QWidget *parent = nullptr);

    // Runs a search of the field's text, unless a search or its scan is under way.
    void run_search();
    // A scan is running (from its search's start to the end of its end-of-scan steps): the
    // search button is disabled and says why, and Enter in the field does nothing.
    void set_scan_running(bool running);
    // Shows `results` as the results of `term`, as a search does, without storing them.
    void show_results(const QString &term, const QList<SearchResult> &results);

    QCheckBox *sound_switch() const { return m_sound; }
    // The last search waits for the writer to store it; its scan starts once it is stored.
    bool storing() const { return m_storing; }

Q_SIGNALS:
    // The tab's sound switch was toggled by the user.
    void sound_toggled(bool enabled);
    // A search of `query` starts; the console is shown before the results are fetched.
    void search_started(const QString &query);
    // What `query` reveals of personal data, for the forms of the other tabs.
    void query_read(const QString &query, const QString &personal_data);
    // The results are shown and the search is stored (its rows are on their way): their scan
    // can start, on the collected contacts read before the rows were handed over.
    void results_ready();
    // The writer could not store the search: no scan follows.
    void search_not_stored();

private:
    // Whether the results were handed over to a scan.
    bool run_search_steps();
    void add_row(const SearchResult &result);
    // The writer has run the search's first write.
    void search_stored(bool stored);

    WindowContext &m_context;
    SearchLaunch m_launch;
    PersonalDataClassifier m_classifier;
    bool m_running = false;
    bool m_storing = false;
    bool m_scan_running = false;
    QString m_idle_tooltip;

    QLineEdit *m_query = nullptr;
    QPushButton *m_search = nullptr;
    QCheckBox *m_sound = nullptr;
    QTableWidget *m_table = nullptr;
};
