#include "ui/widgets/line_edit_limit.h"

#include <QLineEdit>
#include <QTimer>

LineEditLimit::LineEditLimit(QLineEdit *edit, int max_length, std::function<void()> refused)
    : QObject(edit), m_edit(edit), m_refused(std::move(refused)), m_accepted(edit->text())
{
    m_edit->setMaxLength(max_length);
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_restoring)
            m_accepted = text;
    });
    connect(m_edit, &QLineEdit::inputRejected, this, &LineEditLimit::on_rejected);
}

void LineEditLimit::on_rejected()
{
    // The edit has already taken in the part that fits and is still inside its change: the
    // text is put back once that change is over.
    if (m_restoring)
        return;
    m_restoring = true;
    QTimer::singleShot(0, this, &LineEditLimit::restore);
}

void LineEditLimit::restore()
{
    if (m_edit->text() != m_accepted)
        m_edit->setText(m_accepted);
    m_restoring = false;
    m_refused();
}
