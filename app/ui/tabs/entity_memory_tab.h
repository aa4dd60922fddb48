#pragma once

#include "ui/window/scan_session.h"

#include <QWidget>

#include <functional>

class QTableWidget;
class QTextEdit;
class WindowContext;

// The "🧬 Memory 2.0" tab: the entities found by the scans, the history of what each scan
// added, and the values new in the last scan.
class EntityMemoryTab : public QWidget
{
    Q_OBJECT

public:
    explicit EntityMemoryTab(WindowContext &context, QWidget *parent = nullptr);

    void refresh();
    // Records what the last scan found as a row of the history.
    void save_scan_delta();
    // The end-of-scan step that finds the values new in the scan and shows them.
    std::function<SliceScheduler::Step()> scan_news_step();

private:
    WindowContext &m_context;
    QTableWidget *m_table = nullptr;
    QTextEdit *m_delta_box = nullptr;
    QTextEdit *m_news_box = nullptr;
};
