#pragma once

#include <QWidget>

class ExposureChart;
class QTableWidget;
class QTextEdit;
class WindowContext;

// The "🧠 Halcyr Core" tab: the domain memory's table, the exposure chart of the searched
// term and the history of the scans.
class MemoryTab : public QWidget
{
    Q_OBJECT

public:
    explicit MemoryTab(WindowContext &context, QWidget *parent = nullptr);

    void refresh();

private:
    WindowContext &m_context;
    QTableWidget *m_memory_table = nullptr;
    ExposureChart *m_exposure_chart = nullptr;
    QTextEdit *m_snapshots_box = nullptr;
};
