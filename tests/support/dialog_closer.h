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
// said, in order. A box holding a button labelled `answer` is closed by clicking it.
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

    explicit DialogCloser(const QString &answer_text = QString()) : answer(answer_text)
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (!box || !box->isVisible() || m_handled.contains(box))
                    continue;
                m_handled.append(box);
                boxes.append({box->windowTitle(), box->text(), box->icon(), box->textFormat()});
                if (QAbstractButton *chosen = button_labelled(*box, answer))
                    chosen->click();
                else
                    box->done(QMessageBox::Ok);
            }
        });
        m_poll.start(5);
    }

    // The button chosen in a box that has it ("Oui", "Non", "📂 Ouvrir le dossier"...); the
    // others get done(Ok).
    QString answer;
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
    static QAbstractButton *button_labelled(const QMessageBox &box, const QString &text)
    {
        if (text.isEmpty())
            return nullptr;
        const QList<QAbstractButton *> buttons = box.buttons();
        for (QAbstractButton *candidate : buttons) {
            if (candidate->text() == text)
                return candidate;
        }
        return nullptr;
    }

    QTimer m_poll;
    QList<QPointer<QMessageBox>> m_handled;
};
