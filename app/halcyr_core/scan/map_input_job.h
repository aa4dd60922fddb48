#pragma once

#include "graph/map_input.h"
#include "graph/map_input_builder.h"
#include "intelligence/contact_sources.h"
#include "intelligence/scan_news.h"

#include <QSet>
#include <QString>
#include <QStringList>

class DatabaseManager;

// Gathers the input of the drawn propagation map a slice at a time: the domains where each
// collected value was seen are looked up in the database, VALUES_PER_STEP values per step,
// so that a window can spread thousands of look-ups over several event-loop turns. Values
// seen on none of the observed domains are only counted as they come, so that the final
// step builds the map from the drawn values alone.
// SqliteError goes to the caller; the job can be stepped again after it.
class MapInputJob
{
public:
    static constexpr qsizetype VALUES_PER_STEP = 1500;

    // Each list distinct, as MainWindow::collected() gives them.
    struct Data
    {
        QString query;
        QStringList urls;
        QStringList emails;
        QStringList phones;
        QStringList addresses;
        // The sites where the term was seen, marked on the map.
        QStringList evidence_domains = {};
    };

    // `news` are the values to mark as new on the map.
    MapInputJob(DatabaseManager &database, Data data, const ScanNewValues &news);

    // Looks up the next slice; true once the input is complete.
    bool step();
    // Runs every remaining step.
    void finish();
    // The complete input; only after step() returned true.
    const MapInput &input() const { return m_input; }

private:
    ContactSources m_contact_sources;
    Data m_data;
    ScanNewValues m_news;
    QSet<QString> m_observed_domains;
    // The values seen on an observed domain, and where they were seen.
    Data m_drawn;
    MapInputBuilder::Sources m_sources;
    qsizetype m_unattached = 0;
    int m_list = 0;
    qsizetype m_next = 0;
    bool m_done = false;
    MapInput m_input;
};
