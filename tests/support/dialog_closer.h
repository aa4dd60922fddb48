#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

// Closes every message box as soon as it shows, modal or not, and remembers what each one
// said, in order. Given a button's text, it presses that button in the boxes that have one
// in place of OK.
class DialogCloser : public QObject
{
public:
    struct SeenBox
    {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        Qt::TextFormat format = Qt::AutoText;
    };

    explicit DialogCloser(const QString &button_text = QString()) : m_button_text(button_text)
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (!box || !box->isVisible() || m_handled.contains(box))
                    continue;
                m_handled.append(box);
                boxes.append({box->windowTitle(), box->text(), box->icon(), box->textFormat()});
                if (QAbstractButton *button = labelled(box))
                    button->click();
                else
                    box->done(QMessageBox::Ok);
            }
        });
        m_poll.start(5);
    }

    QList<SeenBox> boxes;

    // Each box seen as "{title}|{text}".
    QStringList seen() const
    {
        QStringList lines;
        for (const SeenBox &box : boxes)
            lines.append(box.title + QLatin1Char('|') + box.text);
        return lines;
    }

private:
    QAbstractButton *labelled(QMessageBox *box) const
    {
        for (QAbstractButton *button : box->buttons())
            if (!m_button_text.isEmpty() && button->text() == m_button_text)
                return button;
        return nullptr;
    }

    QString m_button_text;
    QTimer m_poll;
    QList<QPointer<QMessageBox>> m_handled;
};
