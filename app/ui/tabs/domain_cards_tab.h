#pragma once

#include <QWidget>

class QTableWidget;
class QTextEdit;
class WindowContext;

// The "🏢 Fiches domaines" tab: one row per remembered domain and, for the clicked one, its
// whole card.
class DomainCardsTab : public QWidget
{
    Q_OBJECT

public:
    explicit DomainCardsTab(WindowContext &context, QWidget *parent = nullptr);

    void refresh();

private:
    void show_detail(int row);

    WindowContext &m_context;
    QTableWidget *m_table = nullptr;
    QTextEdit *m_detail = nullptr;
};
