#include "ui/line_edit_limit.h"

#include <QLineEdit>
#include <QTimer>

LineEditLimit::LineEditLimit(QLineEdit *edit, int max_length, std::function<void()> refused)
    : QObject(edit), edit_(edit), refused_(std::move(refused)), accepted_(edit->text())
{
    edit_->setMaxLength(max_length);
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!restoring_)
            accepted_ = text;
    });
    connect(edit_, &QLineEdit::inputRejected, this, &LineEditLimit::on_rejected);
}

void LineEditLimit::on_rejected()
{
    // The edit has already taken in the part that fits and is still inside its change: the
    // text is put back once that change is over.
    if (restoring_)
        return;
    restoring_ = true;
    QTimer::singleShot(0, this, &LineEditLimit::restore);
}

void LineEditLimit::restore()
{
    if (edit_->text() != accepted_)
        edit_->setText(accepted_);
    restoring_ = false;
    refused_();
}
