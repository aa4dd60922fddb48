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
    // The number concerned, as a search of it fills it in.
    void set_phone(const QString &phone);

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
