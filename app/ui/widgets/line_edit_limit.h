#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;

// Makes a line edit refuse, whole, a text that would take it past its maximum length.
// QLineEdit itself keeps the part that fits and drops the rest without a word; here the
// edit goes back to its text from before, and `refused` is called so that the user is told.
// A key typed into a full edit is refused the same way.
class LineEditLimit : public QObject
{
    Q_OBJECT

public:
    LineEditLimit(QLineEdit *edit, int max_length, std::function<void()> refused);

private:
    void on_rejected();
    void restore();

    QLineEdit *m_edit;
    std::function<void()> m_refused;
    QString m_accepted;
    bool m_restoring = false;
};
