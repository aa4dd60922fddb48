#pragma once

#include "intelligence/exposure_engine.h"

#include <QWidget>

class QLabel;
class QTableWidget;
class QTextEdit;
class WindowContext;

// The "📊 Tableau de bord" tab: what the last scan could read, the pages seen showing the
// term, the exposure summary of the pages the scan found and those pages ranked by importance
// (FoundSites). Each
// refresh also stores the scan's snapshot in the domain memory's history.
class DashboardTab : public QWidget
{
    Q_OBJECT

public:
    explicit DashboardTab(WindowContext &context, QWidget *parent = nullptr);

    void refresh();
    // The line on the stored pages that show the current term, read again (after a
    // verification changed them), without the rest of the refresh.
    void show_evidence();

private:
    // The line on what the last scan could read.
    void show_scan_reading();

    WindowContext &m_context;
    ExposureEngine m_exposure_engine;
    QLabel *m_reading = nullptr;
    QLabel *m_evidence = nullptr;
    QTextEdit *m_summary = nullptr;
    QTableWidget *m_ranked = nullptr;
    QLabel *m_nothing_ranked = nullptr;
};
