#pragma once

#include "mailer/mailto_builder.h"
#include "privacy/removal_request.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QTextEdit;
class SortedListBox;
class WindowContext;

// The "📨 Infos collectées" tab: the collected e-mails, phones and addresses, the subject,
// the data to remove and the group message, with its mail hand-off and the e-mail export.
// A message handed to the mail client files one request per address.
class CollectTab : public QWidget
{
    Q_OBJECT

public:
    explicit CollectTab(WindowContext &context, QWidget *parent = nullptr);
    ~CollectTab() override;

    // Shows the collected lists again.
    void refresh();
    // Writes the leads of the last scan into the analysis box: the sites where the term was
    // seen, then the other found pages as ranked.
    void refresh_leads();
    // The group message of the collected lists and the tab's fields.
    void generate_group();
    void open_group();
    // The personal data a search found in its query, as the data to remove.
    void set_personal_data(const QString &text);

Q_SIGNALS:
    // Requests were filed (or some failed): the follow-up shows them again.
    void requests_saved();

private:
    void export_emails();
    // One request per address of the group message handed to the mail client.
    void save_group_requests(const QStringList &emails);

    WindowContext &m_context;
    MailtoBuilder m_mailer;
    RemovalRequestBuilder m_req;

    QLabel *m_email_label = nullptr;
    QTextEdit *m_email_box = nullptr;
    QLabel *m_phone_label = nullptr;
    QTextEdit *m_phone_box = nullptr;
    QLabel *m_addr_label = nullptr;
    QTextEdit *m_addr_box = nullptr;
    std::unique_ptr<SortedListBox> m_phone_list_view;
    std::unique_ptr<SortedListBox> m_address_list_view;
    QLineEdit *m_subject = nullptr;
    QTextEdit *m_data_box = nullptr;
    QTextEdit *m_body = nullptr;
    QTextEdit *m_analysis_box = nullptr;
};
