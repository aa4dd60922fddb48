#pragma once

#include "scan/scan_session.h"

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
    // Shows what the last scan saw first, once reckoned.
    void show_scan_news();

private:
    WindowContext &m_context;
    QTableWidget *m_table = nullptr;
    QTextEdit *m_delta_box = nullptr;
    QTextEdit *m_news_box = nullptr;
};
