#pragma once

#include "privacy/bloctel_helper.h"

#include <QWidget>

class QLineEdit;
class QTextEdit;
class WindowContext;

// The "☎ Bloctel" tab: the call's details, the Bloctel report of them and the links to the
// Bloctel site.
class BloctelTab : public QWidget
{
    Q_OBJECT

public:
    explicit BloctelTab(WindowContext &context, QWidget *parent = nullptr);

    void gen_bloctel();
    // A search of `term` starts: the number concerned becomes its display form when the
    // term is a phone number, and is emptied otherwise.
    void set_search_term(const QString &term);

private:
    WindowContext &m_context;
    BloctelReportBuilder m_bloctel;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_caller = nullptr;
    QLineEdit *m_company = nullptr;
    QLineEdit *m_date = nullptr;
    QTextEdit *m_notes = nullptr;
    QTextEdit *m_out = nullptr;
};
