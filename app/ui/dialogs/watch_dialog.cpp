#include "ui/dialogs/watch_dialog.h"

#include "ui/widgets/line_edit_limit.h"
#include "ui/widgets/widget_factory.h"
#include "watch/watch_log.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString DATE_FORMAT = QStringLiteral("dd/MM/yyyy HH:mm");

QString shown(const QDateTime &when, const QString &none)
{
    return when.isValid() ? when.toString(DATE_FORMAT) : none;
}

template<typename Widget>
Widget *named(Widget *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

QLabel *caption(const QString &text, const QString &name)
{
    return named(new QLabel(text), name);
}

} // namespace

WatchDialog::WatchDialog(IdentityStore &identity, WatchSchedule schedule, QString settings_path,
                         QString log_path, QWidget *parent)
    : QDialog(parent),
      m_identity(identity),
      m_schedule(std::move(schedule)),
      m_settings_path(std::move(settings_path)),
      m_log_path(std::move(log_path))
{
    setWindowTitle(QStringLiteral("🔔 Surveillance"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = named(
        new QLabel(QStringLiteral("La surveillance recherche les identifiants cochés, relit les "
                                  "pages qui les montraient et vérifie vos demandes de "
                                  "suppression, même fenêtre fermée.")),
        QStringLiteral("watch_intro"));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    layout->addWidget(caption(QStringLiteral("Identifiants à surveiller"),
                              QStringLiteral("watch_identifiers_caption")));
    m_identifiers = named(new QListWidget, QStringLiteral("watch_identifiers"));
    m_identifiers->setAccessibleName(QStringLiteral("Identifiants à surveiller"));
    connect(m_identifiers, &QListWidget::itemChanged, this, &WatchDialog::update_buttons);
    layout->addWidget(m_identifiers);

    auto *add_row = new QHBoxLayout;
    m_new_identifier = named(new QLineEdit, QStringLiteral("watch_new_identifier"));
    m_new_identifier->setAccessibleName(QStringLiteral("Ajouter un identifiant"));
    m_new_identifier->setPlaceholderText(QStringLiteral("Ajouter un identifiant"));
    connect(m_new_identifier, &QLineEdit::returnPressed, this, &WatchDialog::add_identifier);
    new LineEditLimit(m_new_identifier, QUERY_MAX_LENGTH, [this] {
        show_state(QStringLiteral("⚠ Texte refusé : un identifiant compte au plus %1 caractères.")
                       .arg(QUERY_MAX_LENGTH));
    });
    auto *add = named(new QPushButton(QStringLiteral("➕ Ajouter")), QStringLiteral("watch_add"));
    connect(add, &QPushButton::clicked, this, &WatchDialog::add_identifier);
    add_row->addWidget(m_new_identifier, 1);
    add_row->addWidget(add);
    layout->addLayout(add_row);

    auto *form = new QFormLayout;
    m_frequency = named(new QComboBox, QStringLiteral("watch_frequency"));
    for (const WatchFrequency frequency : watch_frequency::all())
        m_frequency->addItem(watch_frequency::label(frequency));
    m_frequency->setAccessibleName(QStringLiteral("Fréquence"));
    form->addRow(caption(QStringLiteral("Fréquence"), QStringLiteral("watch_frequency_caption")),
                 m_frequency);
    m_last = named(new QLabel, QStringLiteral("watch_last"));
    form->addRow(
        caption(QStringLiteral("Dernière surveillance"), QStringLiteral("watch_last_caption")),
        m_last);
    m_next = named(new QLabel, QStringLiteral("watch_next"));
    form->addRow(
        caption(QStringLiteral("Prochaine surveillance"), QStringLiteral("watch_next_caption")),
        m_next);
    layout->addLayout(form);

    auto *switches = new QHBoxLayout;
    m_activate = named(new QPushButton(QStringLiteral("Activer la surveillance")),
                       QStringLiteral("watch_activate"));
    connect(m_activate, &QPushButton::clicked, this, &WatchDialog::activate);
    m_stop = named(new QPushButton(QStringLiteral("Arrêter la surveillance")),
                   QStringLiteral("watch_stop"));
    connect(m_stop, &QPushButton::clicked, this, &WatchDialog::stop);
    switches->addWidget(m_activate);
    switches->addWidget(m_stop);
    switches->addStretch(1);
    layout->addLayout(switches);
    m_state = named(new QLabel, QStringLiteral("watch_state"));
    m_state->setWordWrap(true);
    m_state->setTextFormat(Qt::PlainText);
    layout->addWidget(m_state);

    layout->addWidget(
        caption(QStringLiteral("Dernières surveillances"), QStringLiteral("watch_log_caption")));
    m_log = named(new QPlainTextEdit, QStringLiteral("watch_log"));
    m_log->setReadOnly(true);
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_log->setPlaceholderText(QStringLiteral("Aucune surveillance n'a encore eu lieu."));
    m_log->setAccessibleName(QStringLiteral("Dernières surveillances"));
    layout->addWidget(m_log);

    auto *closing = new QHBoxLayout;
    auto *close = named(new QPushButton(QStringLiteral("Fermer")), QStringLiteral("watch_close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    closing->addStretch(1);
    closing->addWidget(close);
    layout->addLayout(closing);

    load();
}

void WatchDialog::load()
{
    m_settings = WatchSettings::load(m_settings_path);
    {
        const QSignalBlocker quiet(m_identifiers);
        m_identifiers->clear();
        const UserIdentity identity = m_identity.saved_identity();
        list(identity.email.trimmed(), false);
        list(identity.full_name(), false);
        for (const QString &identifier : std::as_const(m_settings.identifiers))
            list(identifier, true);
    }
    m_frequency->setCurrentIndex(int(watch_frequency::all().indexOf(m_settings.frequency)));
    m_new_identifier->clear();
    show_state(m_settings.active ? QStringLiteral("Surveillance active, %1.")
                                       .arg(watch_frequency::label(m_settings.frequency))
                                 : QStringLiteral("Surveillance arrêtée."));
    try {
        m_log->setPlainText(WatchLog(m_log_path).last_lines(LOG_LINES).join(u'\n'));
    } catch (const std::exception &error) {
        m_log->setPlainText(QStringLiteral("⚠ ") + QString::fromUtf8(error.what()));
    }
}

void WatchDialog::add_identifier()
{
    const QString identifier = m_new_identifier->text().trimmed();
    if (identifier.isEmpty())
        return;
    list(identifier, true);
    m_new_identifier->clear();
}

void WatchDialog::activate()
{
    WatchSettings wanted = m_settings;
    wanted.identifiers = ticked();
    wanted.frequency
        = watch_frequency::all().value(m_frequency->currentIndex(), watch_frequency::DEFAULT);
    wanted.active = true;
    wanted.activated = QDateTime::currentDateTime();
    try {
        wanted.save(m_settings_path);
    } catch (const std::exception &error) {
        show_error(QStringLiteral("La surveillance n'a pas pu être enregistrée"),
                   QString::fromUtf8(error.what()));
        return;
    }
    m_settings = wanted;
    try {
        const WatchSchedule::Method method = m_schedule.install(wanted.frequency, wanted.activated);
        show_state(
            QStringLiteral("✅ Surveillance activée, %1 (%2).")
                .arg(watch_frequency::label(wanted.frequency), WatchSchedule::describe(method)));
    } catch (const std::exception &error) {
        // Nothing is installed: the file says so again.
        QString message = QString::fromUtf8(error.what());
        m_settings.active = false;
        try {
            m_settings.save(m_settings_path);
        } catch (const std::exception &second) {
            message += u'\n' + QString::fromUtf8(second.what());
        }
        show_state(QStringLiteral("Surveillance arrêtée."));
        show_error(QStringLiteral("La surveillance n'a pas pu être planifiée"), message);
    }
}

void WatchDialog::stop()
{
    try {
        m_schedule.uninstall();
    } catch (const std::exception &error) {
        show_error(QStringLiteral("La surveillance n'a pas pu être arrêtée"),
                   QString::fromUtf8(error.what()));
        return;
    }
    WatchSettings stopped = m_settings;
    stopped.active = false;
    try {
        stopped.save(m_settings_path);
    } catch (const std::exception &error) {
        show_error(QStringLiteral("L'arrêt de la surveillance n'a pas pu être enregistré"),
                   QString::fromUtf8(error.what()));
        return;
    }
    m_settings = stopped;
    show_state(QStringLiteral("Surveillance arrêtée."));
}

QStringList WatchDialog::ticked() const
{
    QStringList identifiers;
    for (int row = 0; row < m_identifiers->count(); ++row) {
        const QListWidgetItem *item = m_identifiers->item(row);
        if (item->checkState() == Qt::Checked)
            identifiers.append(item->text());
    }
    return identifiers;
}

void WatchDialog::list(const QString &identifier, bool tick)
{
    if (identifier.isEmpty())
        return;
    const QList<QListWidgetItem *> listed = m_identifiers->findItems(identifier, Qt::MatchExactly);
    QListWidgetItem *item = listed.value(0);
    if (!item) {
        item = new QListWidgetItem(identifier);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        m_identifiers->addItem(item);
    }
    if (tick)
        item->setCheckState(Qt::Checked);
    update_buttons();
}

void WatchDialog::show_state(const QString &state)
{
    m_state->setText(state);
    m_last->setText(shown(m_settings.last_watch, QStringLiteral("jamais")));
    m_next->setText(shown(m_settings.next_watch(), QStringLiteral("—")));
    update_buttons();
}

void WatchDialog::update_buttons()
{
    m_activate->setEnabled(!ticked().isEmpty());
    m_stop->setEnabled(m_settings.active);
}

void WatchDialog::show_error(const QString &what, const QString &why)
{
    widgets::message_box(this, QMessageBox::Warning, QStringLiteral("🔔 Surveillance"),
                         QStringLiteral("%1 : %2").arg(what, why));
}
