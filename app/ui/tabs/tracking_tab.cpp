/*
 * Lists the removal requests of the database and runs the actions on the selected one: status
 * changes, follow-up letter, page recheck, complaint text, evidence dossier. m_rows is the copy
 * the table shows, table row r being m_rows[r], and refresh() reloads the one and refills the
 * other. An action takes a copy of the selected request, and those that change a request write to
 * the database and then refresh. Work that may end later keeps the request's id and looks the row
 * up again, since m_rows may have been replaced meanwhile. Outcomes and errors go to the m_status
 * callback.
 */
#include "ui/tabs/tracking_tab.h"

#include "config.h"
#include "exposure/evidence_store.h"
#include "mailer/mailto_builder.h"
#include "privacy/archive_outcomes.h"
#include "privacy/cnil_complaint.h"
#include "privacy/followup_letter.h"
#include "privacy/removal_deadline.h"
#include "privacy/removal_status.h"
#include "privacy/tracking_messages.h"
#include "privacy/tracking_summary.h"
#include "reports/evidence_export.h"
#include "text/shown_date.h"
#include "theme/theme_manager.h"
#include "ui/widgets/foreground_delegate.h"
#include "ui/widgets/widget_factory.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// Shared by the constructor and update_follow_up_button(), which puts it back after showing why
// the button was disabled.
const QString FOLLOW_UP_TOOLTIP
    = QStringLiteral("Rédige la lettre de relance de la demande sélectionnée.");

// The one test of whether a follow-up is allowed, used by both the button's state and follow_up().
// A request already followed up passes, so it can be followed up again.
bool was_sent(const RemovalRequestRow &request)
{
    return request.status == RemovalStatus::SENT || request.status == RemovalStatus::FOLLOWED_UP;
}

// The notes, appended one a line, show the latest first.
class TrackingCellDelegate : public ForegroundDelegate
{
public:
    using ForegroundDelegate::ForegroundDelegate;

protected:
    // Changes the painted text only. The item keeps the notes in their stored order, which is the
    // text store_note() writes back after an edit.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        ForegroundDelegate::initStyleOption(option, index);
        if (index.column() == TrackingTab::NOTES)
            option->text = latest_note_first(option->text, QStringLiteral(" · "));
    }

public:
    // Takes notes split by line feeds, as stored, or by line separators, as the view gives them,
    // and drops empty lines. With " · " as separator, the lines a, b, an empty one and c become "c
    // · b · a".
    static QString latest_note_first(const QString &notes, const QString &separator)
    {
        // The view hands its text with each line end made a line separator.
        QString text = notes;
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QStringList lines = text.split(QChar::LineSeparator, Qt::SkipEmptyParts);
        std::reverse(lines.begin(), lines.end());
        return lines.join(separator);
    }
};

// The box has no parent yet; it gets one when the constructor adds it to the layout.
QTextEdit *text_box(const QString &object_name)
{
    auto *box = new QTextEdit;
    box->setObjectName(object_name);
    box->setMinimumHeight(140);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return box;
}

} // namespace

TrackingTab::TrackingTab(DatabaseManager &db, const IdentityStore &identity,
                         const TextExporter &exporter, Today today, StatusMessage status,
                         PageRecheck::Transport transport, QWidget *parent)
    : QWidget(parent),
      m_db(db),
      m_identity(identity),
      m_exporter(exporter),
      m_tracker(db),
      m_today(std::move(today)),
      m_status(std::move(status)),
      m_recheck(new PageRecheck(std::move(transport), this))
{
    // A check's answer comes back through this signal, not from check() itself;
    // record_verification() then finds the request it was asked for.
    connect(m_recheck, &PageRecheck::verified, this, &TrackingTab::record_verification);
    connect_archive_outcomes(m_recheck, m_db, m_status);
    auto *layout = new QVBoxLayout(this);
    m_summary = new QLabel;
    m_summary->setObjectName(QStringLiteral("track_summary"));
    layout->addWidget(m_summary);

    m_table = new QTableWidget(0, COLUMN_COUNT);
    m_table->setObjectName(QStringLiteral("track"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("ID"), QStringLiteral("URL"), QStringLiteral("Email"),
         QStringLiteral("Données"), QStringLiteral("Statut"), QStringLiteral("Notes"),
         QStringLiteral("Créée le"), QStringLiteral("Envoyée le"), QStringLiteral("Échéance")});
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The URL takes what the others leave; the data and the notes, shown whole in their
    // tooltip and editor, keep a set width the user can change.
    m_table->horizontalHeader()->setSectionResizeMode(URL, QHeaderView::Stretch);
    m_table->setColumnWidth(DATA, 100);
    m_table->setColumnWidth(NOTES, 130);
    for (int column : {ID, STATUS, CREATED, SENT, DEADLINE})
        m_table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at most is selected, which is why the rest of the code reads just the first selected
    // row.
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *delegate = new TrackingCellDelegate(m_table);
    delegate->elide_in_the_middle({URL, EMAIL});
    m_table->setItemDelegate(delegate);
    // One line a cell, elided: a wrapped URL would show its first few characters only.
    m_table->setWordWrap(false);
    // This signal is also emitted when code sets an item, not only when the user edits one.
    // fill_table() therefore blocks the table's signals while it works.
    connect(m_table, &QTableWidget::itemChanged, this, &TrackingTab::store_note);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        update_verify_button();
        update_follow_up_button();
    });
    layout->addWidget(m_table, 1);

    // Three to a row, so that the tab fits a 1366-pixel screen.
    QPushButton *const actions[] = {
        button(QStringLiteral("📨 Marquer envoyée"), QStringLiteral("mark_sent"),
               QStringLiteral("Note que la demande sélectionnée a été envoyée au site."),
               &TrackingTab::mark_sent),
        m_follow_up = button(QStringLiteral("🔁 Relancer"), QStringLiteral("follow_up"),
                             FOLLOW_UP_TOOLTIP, &TrackingTab::follow_up),
        button(
            QStringLiteral("✅ Marquer supprimée"), QStringLiteral("mark_removed"),
            QStringLiteral("Note que le site a supprimé les données de la demande sélectionnée."),
            &TrackingTab::mark_removed),
        button(QStringLiteral("⛔ Marquer refusée"), QStringLiteral("mark_refused"),
               QStringLiteral("Note que le site a refusé la demande sélectionnée."),
               &TrackingTab::mark_refused),
        m_verify
        = button(QStringLiteral("🔎 Vérifier la suppression"), QStringLiteral("verify_removal"),
                 QStringLiteral("Relit la page de la demande sélectionnée pour voir si "
                                "votre identifiant y apparaît encore."),
                 &TrackingTab::verify_removal),
        button(QStringLiteral("⚖ Préparer une plainte CNIL"), QStringLiteral("prepare_complaint"),
               QStringLiteral("Rédige la plainte à déposer à la CNIL pour une demande restée sans "
                              "suite."),
               &TrackingTab::prepare_complaint),
        button(QStringLiteral("📄 Dossier de preuves (PDF)"), QStringLiteral("tracking_dossier"),
               QStringLiteral("Écrit le dossier à joindre à une plainte : la page de la demande "
                              "sélectionnée, ses pièces archivées et les demandes qui la "
                              "visent."),
               &TrackingTab::write_dossier),
        button(QStringLiteral("📤 Exporter le suivi (HTML)"), QStringLiteral("export_tracking"),
               QStringLiteral("Enregistre le tableau des demandes dans une page HTML."),
               &TrackingTab::export_html),
    };
    constexpr int ACTIONS_PER_ROW = 3;
    auto *buttons = new QGridLayout;
    // Integer division gives the row and the remainder the column: the button at index 4, the
    // removal check, lands in row 1, column 1.
    for (int i = 0; i < int(std::size(actions)); ++i)
        buttons->addWidget(actions[i], i / ACTIONS_PER_ROW, i % ACTIONS_PER_ROW);
    // The empty column after the last button takes the spare width, so the buttons keep their size
    // on the left.
    buttons->setColumnStretch(ACTIONS_PER_ROW, 1);
    layout->addLayout(buttons);

    layout->addWidget(new QLabel(QStringLiteral("Lettre de relance")));
    m_followup_letter = text_box(QStringLiteral("followup_letter"));
    layout->addWidget(m_followup_letter);
    m_open_mail = button(QStringLiteral("✉ Ouvrir dans la messagerie"),
                         QStringLiteral("open_followup_mail"),
                         QStringLiteral("Ouvre votre messagerie avec la lettre de relance."),
                         &TrackingTab::open_followup_mail);
    // Disabled until send_follow_up() has set an address, a subject and a letter to open.
    m_open_mail->setEnabled(false);
    layout->addWidget(m_open_mail, 0, Qt::AlignLeft);

    layout->addWidget(new QLabel(QStringLiteral("Texte de la plainte CNIL")));
    m_complaint = text_box(QStringLiteral("complaint_text"));
    layout->addWidget(m_complaint);
    layout->addWidget(button(QStringLiteral("🌐 Ouvrir la page de plainte de la CNIL"),
                             QStringLiteral("open_complaint_page"),
                             QStringLiteral("Ouvre le formulaire de plainte du site de la CNIL."),
                             &TrackingTab::open_complaint_page),
                      0, Qt::AlignLeft);

    // Has to come last: it uses the summary label, the table and both stateful buttons, which must
    // exist by then.
    refresh();
}

// Makes a button wired to one of the tab's own methods. It has no parent until the caller adds it
// to a layout.
QPushButton *TrackingTab::button(const QString &text, const QString &object_name,
                                 const QString &tooltip, void (TrackingTab::*action)())
{
    auto *push = new QPushButton(text);
    push->setObjectName(object_name);
    push->setToolTip(tooltip);
    connect(push, &QPushButton::clicked, this, action);
    return push;
}

void TrackingTab::refresh()
{
    // The selection is copied before the reload, because refilling the table can lose it and the
    // request may come back at another row.
    const std::optional<RemovalRequestRow> selected = [this]() -> std::optional<RemovalRequestRow> {
        const QModelIndexList rows = m_table->selectionModel()->selectedRows();
        if (rows.isEmpty() || rows.first().row() >= m_rows.size())
            return std::nullopt;
        return m_rows.at(rows.first().row());
    }();
    try {
        m_rows = m_tracker.all_requests();
    } catch (const std::exception &error) {
        // A failed read leaves the former rows, table and summary in place, still in step with
        // each other.
        m_status(TrackingMessages::failure(error));
        return;
    }
    const TrackingSummary summary = TrackingSummary::of(m_rows, m_today());
    m_late_count = summary.late;
    m_summary->setText(summary.text());
    fill_table();
    // Found again by id. If the request is no longer in the list, nothing is selected here.
    if (selected)
        select_request(selected->id);
    // Called even if the same row is selected again: its status may have changed without any
    // selection change to trigger the update.
    update_verify_button();
    update_follow_up_button();
}

void TrackingTab::fill_table()
{
    // Without this each item set below would reach store_note() and write the notes back to the
    // database. The model's own signals still pass, so the view keeps up to date.
    const QSignalBlocker blocker(m_table);
    // Read once, so that all rows are judged against the same day even around midnight.
    const QDate today = m_today();
    const QColor warning(ThemeManager::WARNING_COLOR);
    m_table->clearContents();
    m_table->setRowCount(static_cast<int>(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const RemovalRequestRow &request = m_rows.at(r);
        const bool late = RemovalDeadline::is_late(request, today);
        QString deadline = shown_date(RemovalDeadline::deadline(request));
        if (late)
            deadline += QStringLiteral(" ⏰");
        // The order must follow the column constants, since the loop below uses the index of each
        // text as its column.
        const QString cells[COLUMN_COUNT] = {
            QString::number(request.id),
            request.url,
            request.contact_email,
            request.personal_data,
            request.status,
            request.notes,
            shown_date(RemovalDeadline::stamp_date(request.created_at)),
            shown_date(RemovalDeadline::stamp_date(request.sent_at)),
            deadline,
        };
        for (int column = 0; column < COLUMN_COUNT; ++column) {
            auto *item = new QTableWidgetItem(cells[column]);
            // Notes are the only cells the user can edit; store_note() ignores the other columns.
            if (column != NOTES)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            // Colours the whole row, not just the deadline cell.
            if (late)
                item->setForeground(warning);
            if (column == URL || column == EMAIL)
                item->setToolTip(widgets::plain_tooltip(cells[column]));
            else if (column == DATA)
                item->setToolTip(widgets::plain_tooltip(cells[column]));
            else if (column == NOTES)
                item->setToolTip(widgets::plain_tooltip(
                    TrackingCellDelegate::latest_note_first(cells[column], QStringLiteral("\n"))));
            // The table takes ownership of the item.
            m_table->setItem(r, column, item);
        }
    }
    // Wide enough for a usual address, elided in the middle beyond.
    constexpr int EMAIL_WIDTH_MAX = 210;
    constexpr int CELL_PADDING = 24;
    // Starts from the header's own width, so the title fits even when the addresses are short or
    // missing. An address 120 pixels wide asks for 120 + 24 = 144; one of 250 asks for 274 and is
    // held to 210. Measuring 80 characters at most bounds the work on very long values.
    int email_width = m_table->horizontalHeader()->sectionSizeHint(EMAIL);
    for (const RemovalRequestRow &request : std::as_const(m_rows))
        email_width
            = std::max(email_width,
                       m_table->fontMetrics().horizontalAdvance(request.contact_email.left(80))
                           + CELL_PADDING);
    m_table->setColumnWidth(EMAIL, std::min(email_width, EMAIL_WIDTH_MAX));
}

// For the actions: same as current_request(), but tells the user when nothing is selected.
std::optional<RemovalRequestRow> TrackingTab::selected_request() const
{
    std::optional<RemovalRequestRow> request = current_request();
    if (!request)
        m_status(TrackingMessages::NO_SELECTION);
    return request;
}

// Says nothing when there is no selection, so the buttons' updates can call it at any time. The
// result is a copy, which stays valid after refresh() replaces m_rows.
std::optional<RemovalRequestRow> TrackingTab::current_request() const
{
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty() || rows.first().row() >= m_rows.size())
        return std::nullopt;
    return m_rows.at(rows.first().row());
}

// Leaves the selection as it is when no row has this id.
void TrackingTab::select_request(qint64 id)
{
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_rows.at(r).id == id) {
            m_table->selectRow(r);
            return;
        }
    }
}

// Stores the status, reloads the table and reports, with `then` added after a space when given.
// `request` must not refer to an element of m_rows: refresh() replaces that list, and the id is
// read again afterwards. Returns whether the write succeeded, so that a caller can stop there.
bool TrackingTab::write_status(const RemovalRequestRow &request, const QString &status,
                               const QString &then)
{
    bool written = true;
    try {
        m_db.update_removal_status(request.id, status);
    } catch (const std::exception &error) {
        m_status(TrackingMessages::failure(error));
        written = false;
    }
    // Run after a failed write too, so the table shows what the database holds.
    refresh();
    if (written) {
        const QString changed = TrackingMessages::status_changed(request.id, status, m_today());
        m_status(then.isEmpty() ? changed : changed + QLatin1Char(' ') + then);
    }
    return written;
}

// This mark and the two below make no check of the present status, so a wrong mark can be replaced
// by another one.
void TrackingTab::mark_sent()
{
    if (const auto request = selected_request())
        write_status(*request, RemovalStatus::SENT);
}

void TrackingTab::mark_removed()
{
    if (const auto request = selected_request())
        write_status(*request, RemovalStatus::REMOVED);
}

void TrackingTab::mark_refused()
{
    if (const auto request = selected_request())
        write_status(*request, RemovalStatus::REFUSED);
}

// Passes up to three gates before anything is written: the request must have been sent, the user
// must confirm if the site still has time to answer, and the letter check must let it through.
void TrackingTab::follow_up()
{
    const auto request = selected_request();
    if (!request)
        return;
    // The button is normally disabled for such a request; the test here keeps the rule whatever
    // the button's state.
    if (!was_sent(*request)) {
        m_status(TrackingMessages::FOLLOW_UP_NEEDS_SENT);
        return;
    }
    const qint64 id = request->id;
    // The rows may have been read again while a question was open.
    const auto follow_up_checked = [this, id] {
        check_letter([this, id] {
            if (const auto row = request_of(id))
                send_follow_up(*row);
        });
    };
    const QDate deadline = RemovalDeadline::deadline(*request);
    // The deadline day itself still counts as time left: for a deadline on 10 March, a follow-up
    // on the 10th asks first and one on the 11th does not. Without a valid deadline there is
    // nothing to wait for, so no question is asked.
    if (!deadline.isValid() || m_today() > deadline) {
        follow_up_checked();
        return;
    }
    widgets::ask(this, QStringLiteral("🔁 Relancer"),
                 TrackingMessages::follow_up_before_deadline(deadline), follow_up_checked);
}

// Looks in the rows as they are now. Empty when the request has gone since its id was noted, and
// callers then do nothing.
std::optional<RemovalRequestRow> TrackingTab::request_of(qint64 id) const
{
    for (const RemovalRequestRow &row : m_rows) {
        if (row.id == id)
            return row;
    }
    return std::nullopt;
}

// Puts the optional m_letter_check hook in front of writing a letter. When it is set, the write is
// handed to it and happens only if the hook calls it; when it is not, the write runs at once.
void TrackingTab::check_letter(std::function<void()> write)
{
    if (m_letter_check)
        m_letter_check(std::move(write));
    else
        write();
}

void TrackingTab::send_follow_up(const RemovalRequestRow &request)
{
    const FollowUpLetterBuilder builder;
    // Built before the status changes, from the request as it stood when the follow-up was asked
    // for.
    const QString letter = builder.build(request, m_identity.identity(), m_today());
    // The letter, address and subject are replaced only once the status is stored. After a failed
    // write the former three stay, still matching each other.
    if (!write_status(request, RemovalStatus::FOLLOWED_UP, TrackingMessages::FOLLOW_UP_READY))
        return;
    m_followup_email = request.contact_email;
    m_followup_subject = builder.subject(request);
    m_followup_letter->setPlainText(letter);
    m_open_mail->setEnabled(true);
    widgets::bring_into_view(m_followup_letter);
}

// Starts a recheck of the selected request's page and returns; the answer is handled in
// record_verification(). A request without a URL is passed over silently, as its button is
// disabled.
void TrackingTab::verify_removal()
{
    const auto request = selected_request();
    if (!request || request->url.trimmed().isEmpty())
        return;
    const QString url = request->url.trimmed();
    PageRecheck::Page page;
    try {
        // The stand-ins of missing values are nobody's data to look for.
        const QList<EvidenceRow> evidence = EvidenceStore(m_db).of_url(url);
        page = PageRecheck::Page::of(url, evidence, m_identity.saved_identity());
        // The page is archived again only if the evidence store already holds something for this
        // URL.
        page.archive = !evidence.isEmpty();
    } catch (const std::exception &error) {
        m_status(TrackingMessages::failure(error));
        return;
    }
    // With no text to look for, a check could not tell whether the data is still there, so the
    // page is not fetched.
    if (page.forms.isEmpty()) {
        m_status(QStringLiteral("⚠ Vérification impossible pour %1 : aucun identifiant à "
                                "rechercher (renseignez « 👤 Mon identité »).")
                     .arg(url));
        return;
    }
    // Noted before the check starts, so that its answer finds the entry. The URL is the trimmed
    // one given to the check, because answers are matched on its exact text.
    m_verifying.append({request->id, url});
    m_recheck->check({page}, m_today());
    update_verify_button();
}

void TrackingTab::record_verification(const RemovalVerification &verification)
{
    // Answers carry a URL and no request id. When two requests for the same URL are being checked,
    // the first answer goes to the one asked first and the next answer to the other.
    const auto asked = std::find_if(m_verifying.cbegin(), m_verifying.cend(),
                                    [&verification](const QPair<qint64, QString> &entry) {
                                        return entry.second == verification.url();
                                    });
    if (asked == m_verifying.cend())
        return;
    // The id is copied first because erase() invalidates the iterator. The entry goes before
    // refresh(), so that the button can be enabled again for this request.
    const qint64 id = asked->first;
    m_verifying.erase(asked);
    try {
        m_tracker.record_verification(id, verification);
        m_status(verification.status_text());
    } catch (const std::exception &error) {
        m_status(TrackingMessages::failure(error));
    }
    // Both steps run even if recording failed.
    refresh();
    Q_EMIT evidence_changed();
}

void TrackingTab::update_verify_button()
{
    const auto request = current_request();
    // Running is judged by request id, so a check under way on one request leaves the button
    // usable for the others. The test of `request` comes first because the lambda dereferences it.
    const bool running = request
        && std::any_of(m_verifying.cbegin(), m_verifying.cend(),
                       [&request](const QPair<qint64, QString> &entry) {
                           return entry.first == request->id;
                       });
    m_verify->setEnabled(request && !request->url.trimmed().isEmpty() && !running);
}

void TrackingTab::update_follow_up_button()
{
    const auto request = current_request();
    // With nothing selected the button stays enabled, so that a click can tell the user to select
    // a request. When the result is false a request is therefore present, and the branches below
    // can read it.
    const bool allowed = !request || was_sent(*request);
    m_follow_up->setEnabled(allowed);
    if (allowed)
        m_follow_up->setToolTip(FOLLOW_UP_TOOLTIP);
    else if (request->status == RemovalStatus::PREPARED)
        m_follow_up->setToolTip(TrackingMessages::FOLLOW_UP_NEEDS_SENT);
    else
        m_follow_up->setToolTip(QStringLiteral("Demande close : rien à relancer."));
}

void TrackingTab::open_followup_mail()
{
    // The text is read from the box at the time of the click, so the user's changes to the letter
    // are included. Address and subject are those of the last follow-up, whatever row is selected
    // now.
    if (!MailtoBuilder().open_mail_client(m_followup_email, m_followup_subject,
                                          m_followup_letter->toPlainText()))
        m_status(TrackingMessages::MAIL_CLIENT_FAILED);
}

void TrackingTab::prepare_complaint()
{
    const auto request = selected_request();
    if (!request)
        return;
    const QDate today = m_today();
    // Tested before the letter check, so that the user is not asked anything for a complaint that
    // is not due.
    if (!CnilComplaintBuilder::applies(*request, today)) {
        m_status(TrackingMessages::COMPLAINT_NOT_DUE);
        return;
    }
    // Only the id is captured; the row and the date are read again when the text is written.
    check_letter([this, id = request->id] {
        const auto row = request_of(id);
        if (!row)
            return;
        // With no dossier noted for this request, or with its file since moved or deleted, the
        // builder gets an empty name. Otherwise it gets the file name without its folder.
        const QString dossier = m_dossiers.value(id);
        m_complaint->setPlainText(CnilComplaintBuilder().build(
            *row, m_identity.identity(), m_today(),
            QFileInfo::exists(dossier) ? QFileInfo(dossier).fileName() : QString()));
        m_status(TrackingMessages::complaint_prepared(id) + QLatin1Char(' ')
                 + TrackingMessages::COMPLAINT_READY);
        widgets::bring_into_view(m_complaint);
    });
}

void TrackingTab::write_dossier()
{
    const auto request = selected_request();
    if (!request)
        return;
    try {
        const EvidenceExport pieces(m_db, m_exporter.export_dir());
        // An identity that was never saved is replaced by an empty one, so that no placeholder
        // values end up in the dossier.
        const UserIdentity identity
            = m_identity.is_saved() ? m_identity.identity() : UserIdentity();
        const EvidenceDossier::Input input = pieces.dossier_input(
            identity, QString(), {request->url.trimmed()}, QDateTime::currentDateTime());
        const QString path = pieces.write_dossier(input);
        // The dossier covers the requests in its input, not only the selected one, so each of them
        // gets the path. This comes after the write: if that throws, the former paths remain.
        note_dossier(input.requests, path);
        m_status(QStringLiteral("📄 Dossier de preuves écrit : %1")
                     .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
        widgets::export_box(this, QStringLiteral("Dossier de preuves"), {path});
    } catch (const std::exception &error) {
        m_status(QStringLiteral("⚠ Dossier de preuves non écrit : %1")
                     .arg(QString::fromUtf8(error.what())));
    }
}

// A later dossier replaces the path noted earlier for the same request, so prepare_complaint()
// names the latest one.
void TrackingTab::note_dossier(const QList<RemovalRequestRow> &requests, const QString &path)
{
    for (const RemovalRequestRow &request : requests)
        m_dossiers.insert(request.id, path);
}

void TrackingTab::open_complaint_page()
{
    // As for the Bloctel pages, nothing is said when no browser opens.
    QDesktopServices::openUrl(QUrl(CNIL_COMPLAINT_URL));
}

void TrackingTab::export_html()
{
    QString path;
    try {
        // Reads the requests from the database again instead of using m_rows, so the export does
        // not depend on when the table was last refreshed.
        path = m_exporter.export_tracking_html(m_tracker.all_requests());
    } catch (const std::exception &error) {
        m_status(TrackingMessages::failure(error));
        return;
    }
    widgets::export_box(this, QStringLiteral("Export"), {path});
}

void TrackingTab::store_note(QTableWidgetItem *item)
{
    if (item->column() != NOTES || item->row() >= m_rows.size())
        return;
    // A reference, so that the new note also reaches the list the table was filled from. It stays
    // valid here because the refresh below is queued, not run at once.
    RemovalRequestRow &request = m_rows[item->row()];
    try {
        // The database comes first: if it throws, m_rows keeps the old note, and the queued
        // refresh puts the stored text back in the cell.
        m_db.update_removal_notes(request.id, item->text());
        request.notes = item->text();
    } catch (const std::exception &error) {
        m_status(TrackingMessages::failure(error));
        // Not from within the table's own signal: the refresh replaces the edited item.
        QMetaObject::invokeMethod(this, &TrackingTab::refresh, Qt::QueuedConnection);
    }
}
