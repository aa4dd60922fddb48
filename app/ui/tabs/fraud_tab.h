#pragma once

#include "fraud/fraud_detector.h"
#include "graph/core_graph.h"
#include "scan/scan_session.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QTableWidget;
class QTextEdit;
class WindowContext;

// The "🛡 Fraude" tab: the pasted list, the analysis of the collected values, the result
// domains and the pasted lines against the local reports, and the import of the pasted list
// as reports. A long pasted list is imported a slice per event-loop turn.
class FraudTab : public QWidget
{
    Q_OBJECT

public:
    explicit FraudTab(WindowContext &context, QWidget *parent = nullptr);

    // The domains of the current results and of the pages their scan found, search engines
    // left out, distinct, in code-point order.
    QStringList domains_of_search() const;
    void refresh_analysis();
    // The end-of-scan step of the analysis, a slice per event-loop turn.
    std::function<SliceScheduler::Step()> analysis_step();
    void add_reports_from_input();
    void refresh_reports();

private:
    class Analysis;
    // What the analysis rates: the collected e-mails and phones, the result domains and the
    // pasted lines routed by kind; each list distinct, in code-point order.
    struct Inputs
    {
        QStringList emails;
        QStringList phones;
        QStringList domains;
    };
    Inputs inputs() const;
    // The lines of the pasted list; throws std::length_error (French message) when the list
    // is too large to be analysed or imported.
    QStringList pasted_lines() const;

    WindowContext &m_context;
    FraudDetector m_detector;
    CoreGraph m_core_graph;
    QTextEdit *m_input = nullptr;
    QTableWidget *m_table = nullptr;
    QTextEdit *m_reports_box = nullptr;
};
