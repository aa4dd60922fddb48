#pragma once

#include "privacy/removal_request.h"
#include "ui/dialogs/letter_check.h"

#include <QWidget>

class QLineEdit;
class QTextEdit;
class WindowContext;

// The "🧹 Suppression RGPD" tab: the URL, the recipient, the first name (the identity's,
// kept up to date with it) and the data of one removal request, its letter, and the request
// filed in the follow-up.
class RgpdTab : public QWidget
{
    Q_OBJECT

public:
    explicit RgpdTab(WindowContext &context, QWidget *parent = nullptr);

    // "📝 Générer demande RGPD": the letter, shown and brought into view. While the first
    // name is the identity's, the letter check is asked first.
    void gen_rgpd();
    void set_letter_check(LetterCheck check) { m_letter_check = std::move(check); }
    // The personal data a search found in its query, as the request's data.
    void set_personal_data(const QString &text);
    // A request about one page: its URL, the recipient and the data it cites.
    void prepare(const QString &url, const QString &recipient, const QString &data);

Q_SIGNALS:
    // A request was filed: the follow-up shows it.
    void request_saved();

private:
    // The letter of the tab's fields.
    QString letter() const;
    void save_request();

    WindowContext &m_context;
    RemovalRequestBuilder m_req;
    LetterCheck m_letter_check;
    QLineEdit *m_url = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_name = nullptr;
    QTextEdit *m_data = nullptr;
    QTextEdit *m_out = nullptr;
};
