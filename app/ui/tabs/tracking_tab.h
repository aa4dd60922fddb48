#pragma once

#include "database/database_manager.h"
#include "database/removal_request_row.h"
#include "privacy/identity_store.h"
#include "privacy/page_recheck.h"
#include "privacy/removal_tracker.h"
#include "reports/exporter.h"
#include "ui/dialogs/letter_check.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTextEdit;

// The "📋 Suivi" tab: the summary of the removal requests, their table with the one-month
// deadline, the status buttons acting on the selected request, the verification of its
// page read again through `transport`, the follow-up letter with its mail hand-off, the CNIL
// complaint text, the evidence dossier of the request's page and the HTML export. Each button says
// what it did through `status`. A database failure is reported as "⚠ Suivi : {error}" through
// `status` and changes nothing else.
class TrackingTab : public QWidget
{
    Q_OBJECT

public:
    using Today = std::function<QDate()>;
    using StatusMessage = std::function<void(const QString &)>;

    // Columns of the `track` table.
    enum Column { ID, URL, EMAIL, DATA, STATUS, NOTES, CREATED, SENT, DEADLINE, COLUMN_COUNT };

    TrackingTab(DatabaseManager &db, const IdentityStore &identity, const TextExporter &exporter,
                Today today, StatusMessage status, PageRecheck::Transport transport = {},
                QWidget *parent = nullptr);

    // Reads every request again and refills the summary and the table, keeping the
    // selected request selected.
    void refresh();
    // Late requests at the last refresh.
    int late_count() const { return m_late_count; }

    QTableWidget *table() const { return m_table; }
    // What the follow-up letter and the CNIL complaint ask before they are written (nothing
    // by default).
    void set_letter_check(LetterCheck check) { m_letter_check = std::move(check); }

    // A dossier holding `requests` was written at `path`: their complaint names it.
    void note_dossier(const QList<RemovalRequestRow> &requests, const QString &path);

Q_SIGNALS:
    // A verification's outcome was written on the evidence of its page (or its writing
    // failed, and was said).
    void evidence_changed();

private:
    QPushButton *button(const QString &text, const QString &object_name, const QString &tooltip,
                        void (TrackingTab::*action)());
    void fill_table();
    std::optional<RemovalRequestRow> selected_request() const;
    // The selected request, without asking for one when none is.
    std::optional<RemovalRequestRow> current_request() const;
    void select_request(qint64 id);
    // Writes `status` on the selected request and says so, followed by `then`; whether it
    // was written.
    bool write_status(const RemovalRequestRow &request, const QString &status,
                      const QString &then = QString());

    void mark_sent();
    // Asks first when the request's deadline has not passed.
    void follow_up();
    // Marks `request` followed up and shows its follow-up letter.
    void send_follow_up(const RemovalRequestRow &request);
    void mark_removed();
    void mark_refused();
    void verify_removal();
    void record_verification(const RemovalVerification &verification);
    // Enabled with a selected request that has a URL and whose page is not being read.
    void update_verify_button();
    // "🔁 Relancer" is for a request that was sent; enabled without a selection, it asks for one.
    void update_follow_up_button();
    // Runs `write` through the letter check.
    void check_letter(std::function<void()> write);
    // The request of `id` as last read, if it is still there.
    std::optional<RemovalRequestRow> request_of(qint64 id) const;
    void prepare_complaint();
    void write_dossier();
    void open_followup_mail();
    void open_complaint_page();
    void export_html();
    void store_note(QTableWidgetItem *item);

    DatabaseManager &m_db;
    const IdentityStore &m_identity;
    const TextExporter &m_exporter;
    RemovalTracker m_tracker;
    Today m_today;
    StatusMessage m_status;
    LetterCheck m_letter_check;

    QList<RemovalRequestRow> m_rows;
    int m_late_count = 0;
    PageRecheck *m_recheck = nullptr;
    // The requests whose page is being read again, with their URL, in the order asked.
    QList<QPair<qint64, QString>> m_verifying;
    QString m_followup_email;
    QString m_followup_subject;
    // The last dossier written for each request, by its id.
    QHash<qint64, QString> m_dossiers;

    QLabel *m_summary = nullptr;
    QTableWidget *m_table = nullptr;
    QPushButton *m_verify = nullptr;
    QPushButton *m_follow_up = nullptr;
    QTextEdit *m_followup_letter = nullptr;
    QPushButton *m_open_mail = nullptr;
    QTextEdit *m_complaint = nullptr;
};
