#pragma once

#include <QWidget>

#include <functional>

class QTextEdit;
class WindowContext;

// A tab that shows one report of the current search: its title, a button that writes it
// again, and the report. A report that cannot be written shows "{name} indisponible :
// {error}" instead.
class ReportTab : public QWidget
{
    Q_OBJECT

public:
    using Build = std::function<QString()>;

    // "🧭 Assistant action": the action plan of the ranked results.
    static ReportTab *action_plan(WindowContext &context);
    // "🤖 CORE AI": the scan's brief.
    static ReportTab *core_ai(WindowContext &context);

    void refresh();

private:
    struct Look
    {
        QString title;
        QString button_text;
        QString button_tooltip;
        QString report_name;
        const char *object_name;
        int minimum_height;
        // Shown until the report is first written: what it will show, and how.
        QString empty_text;
    };

    ReportTab(const Look &look, Build build);

    QString m_report_name;
    Build m_build;
    QTextEdit *m_view = nullptr;
};
