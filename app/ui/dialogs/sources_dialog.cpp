/*
 * Edits the window context's source choices and API keys through a form. Ticking a box or choosing
 * a reading mode changes the live choices at once, while text fields go through commit_field()
 * when editing ends, before a test and on closing. Keys also go to the keyring as they are
 * committed; the other choices are saved in done(), which every way of closing passes through. The
 * same live choices and keys feed load(), the key placeholders and the source tests.
 */
#include "ui/dialogs/sources_dialog.h"

#include "search/query_builder.h"
#include "sources/api_sources.h"
#include "ui/window/window_context.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString TIMESTAMP_LABEL = QStringLiteral("Service d'horodatage (RFC 3161)");

// Gives the stable suffix of a source's widget object names. SearXNG leaves the switch and uses
// the final return, so the function returns a value on every path.
QString slug(ApiSource::Id id)
{
    switch (id) {
    case ApiSource::Id::Brave:
        return QStringLiteral("brave");
    case ApiSource::Id::Mojeek:
        return QStringLiteral("mojeek");
    case ApiSource::Id::Kagi:
        return QStringLiteral("kagi");
    case ApiSource::Id::Searxng:
        break;
    }
    return QStringLiteral("searxng");
}

// SearXNG is configured by an instance address, the other sources by a key; the same split runs
// through commit_field() and test_source().
QString field_label(ApiSource::Id id)
{
    if (id == ApiSource::Id::Searxng)
        return QStringLiteral("Adresse de l'instance SearXNG");
    return QStringLiteral("Clé ") + ApiSource::name_of(id);
}

QPushButton *push_button(const QString &text, const QString &name, const QString &accessible)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setAccessibleName(accessible);
    // Return in a field commits it; it must not close the dialog or start a test.
    button->setAutoDefault(false);
    return button;
}

// Plain text matters because these labels also show error messages and test verdicts, whose markup
// must not be interpreted.
QLabel *plain_label(const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

SourcesDialog::SourcesDialog(WindowContext &context, SourceProbe::Transport transport,
                             QWidget *parent)
    : QDialog(parent), m_context(context), m_probe(std::move(transport))
{
    setWindowTitle(QStringLiteral("⚙ Sources"));
    auto *layout = new QVBoxLayout(this);

    auto *engines = new QGroupBox(QStringLiteral("Moteurs de recherche"));
    auto *engine_grid = new QGridLayout(engines);
    add_engines(*engine_grid);
    layout->addWidget(engines);
    auto *clear_cookies = push_button(QStringLiteral("🧽 Effacer les cookies du navigateur"),
                                      QStringLiteral("sources_clear_cookies"),
                                      QStringLiteral("Effacer les cookies du navigateur intégré"));
    connect(clear_cookies, &QPushButton::clicked, this,
            &SourcesDialog::browser_cookies_clear_requested);
    auto *cookies_row = new QHBoxLayout;
    cookies_row->addWidget(clear_cookies);
    cookies_row->addStretch(1);
    layout->addLayout(cookies_row);

    auto *sources = new QGroupBox(QStringLiteral("Sources à clé"));
    auto *source_grid = new QGridLayout(sources);
    int row = 0;
    for (const ApiSource::Id id : ApiSource::ids())
        add_source(*source_grid, row++, id);
    layout->addWidget(sources);

    layout->addWidget(new QLabel(TIMESTAMP_LABEL));
    m_timestamp = new QLineEdit;
    m_timestamp->setObjectName(QStringLiteral("timestamp_service"));
    m_timestamp->setAccessibleName(TIMESTAMP_LABEL);
    m_timestamp->setPlaceholderText(QStringLiteral("https://…"));
    layout->addWidget(m_timestamp);

    m_notice = plain_label(QStringLiteral("sources_notice"));
    m_notice->hide();
    layout->addWidget(m_notice);

    auto *buttons = new QHBoxLayout;
    auto *close = push_button(QStringLiteral("Fermer"), QStringLiteral("sources_close"),
                              QStringLiteral("Fermer"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // Needs the complete form: load() looks up the engine and source rows by name or id and fills
    // the timestamp field.
    load();
}

void SourcesDialog::add_engines(QGridLayout &grid)
{
    int row = 0;
    // Only the engines' names are used here, so the query is empty.
    for (const EngineUrl &engine : QueryBuilder().engine_urls(QString())) {
        auto *on = new QCheckBox(engine.name);
        on->setObjectName(QStringLiteral("engine_on_") + engine.name);
        auto *state = plain_label(QStringLiteral("engine_state_") + engine.name);
        // The name is captured by value because the engine belongs to the list being looped over.
        // Removing before appending keeps at most one entry per engine, however often the box is
        // toggled.
        connect(on, &QCheckBox::toggled, this, [this, name = engine.name](bool checked) {
            QStringList &off = m_context.source_choices().engines_off;
            off.removeAll(name);
            if (!checked)
                off.append(name);
        });
        auto *reading = new QComboBox;
        reading->setObjectName(QStringLiteral("engine_reading_") + engine.name);
        reading->setAccessibleName(QStringLiteral("Lecture de ") + engine.name);
        // Filling an empty combo box selects its first entry and emits currentIndexChanged. The
        // items are therefore added before the connection below; otherwise building the form would
        // drop the engine from the saved engines_in_browser list. The order of the items also
        // fixes the meaning of the index: 1 is reading in the browser.
        reading->addItems({DIRECT_READING, BROWSER_READING});
        connect(reading, &QComboBox::currentIndexChanged, this,
                [this, name = engine.name](int index) {
                    QStringList &in_browser = m_context.source_choices().engines_in_browser;
                    in_browser.removeAll(name);
                    if (index == 1)
                        in_browser.append(name);
                });
        grid.addWidget(on, row / 2, (row % 2) * 3);
        grid.addWidget(reading, row / 2, (row % 2) * 3 + 1);
        grid.addWidget(state, row / 2, (row % 2) * 3 + 2);
        m_engines.insert(engine.name, on);
        m_engine_readings.insert(engine.name, reading);
        m_engine_states.insert(engine.name, state);
        ++row;
    }
}

// Builds one source's widgets and registers them in m_sources at the end. The handlers capture the
// id and look the row up when they run, because the local SourceRow is gone by then.
void SourcesDialog::add_source(QGridLayout &grid, int row, ApiSource::Id id)
{
    const QString name = ApiSource::name_of(id);
    SourceRow widgets;
    widgets.on = new QCheckBox(name);
    widgets.on->setObjectName(QStringLiteral("source_on_") + slug(id));
    connect(widgets.on, &QCheckBox::toggled, this, [this, id](bool checked) {
        QList<ApiSource::Id> &on = m_context.source_choices().sources_on;
        on.removeAll(id);
        if (checked)
            on.append(id);
    });
    widgets.field = new QLineEdit;
    widgets.field->setObjectName(QStringLiteral("source_field_") + slug(id));
    widgets.field->setAccessibleName(field_label(id));
    if (id == ApiSource::Id::Searxng) {
        widgets.field->setPlaceholderText(QStringLiteral("https://…"));
    } else {
        // A key is masked while typed and gets a remove button. SearXNG has neither, so its row's
        // remove pointer must not be used without a check.
        widgets.field->setEchoMode(QLineEdit::Password);
        widgets.remove
            = push_button(QStringLiteral("Retirer"), QStringLiteral("source_remove_") + slug(id),
                          QStringLiteral("Retirer la clé ") + name);
        connect(widgets.remove, &QPushButton::clicked, this, [this, id] { remove_key(id); });
    }
    // textEdited fires for the user's typing but not for setText() or clear(), so loading the form
    // or emptying a committed key field does not tick the source.
    connect(widgets.field, &QLineEdit::textEdited, this, [this, id](const QString &text) {
        if (!text.trimmed().isEmpty())
            m_sources[id].on->setChecked(true);
    });
    // Fires on Return and when the field loses focus, so one entry can be committed more than
    // once; commit_field() tolerates that.
    connect(widgets.field, &QLineEdit::editingFinished, this, [this, id] { commit_field(id); });
    widgets.test = push_button(QStringLiteral("Tester"), QStringLiteral("source_test_") + slug(id),
                               QStringLiteral("Tester ") + name);
    connect(widgets.test, &QPushButton::clicked, this, [this, id] { test_source(id); });
    widgets.result = plain_label(QStringLiteral("source_result_") + slug(id));

    grid.addWidget(widgets.on, row * 2, 0);
    grid.addWidget(widgets.field, row * 2, 1);
    if (widgets.remove)
        grid.addWidget(widgets.remove, row * 2, 2);
    grid.addWidget(widgets.test, row * 2, 3);
    grid.addWidget(widgets.result, row * 2 + 1, 1, 1, 3);
    m_sources.insert(id, widgets);
}

void SourcesDialog::load()
{
    // A copy, because setting the boxes below can fire their handlers, which modify the live lists
    // while this loop is still reading the choices.
    const SourceChoices choices = m_context.source_choices();
    for (auto engine = m_engines.begin(); engine != m_engines.end(); ++engine) {
        engine.value()->setChecked(choices.engine_on(engine.key()));
        m_engine_readings.value(engine.key())
            ->setCurrentIndex(choices.engine_in_browser(engine.key()) ? 1 : 0);
        m_engine_states.value(engine.key())
            ->setText(m_context.search().engine_states.value(engine.key()));
    }
    for (const ApiSource::Id id : ApiSource::ids()) {
        const SourceRow &row = m_sources[id];
        row.on->setChecked(choices.source_on(id));
        if (id == ApiSource::Id::Searxng)
            row.field->setText(choices.searxng_instance);
        else
            show_key_state(id);
    }
    m_timestamp->setText(choices.timestamp_service);
}

// Shows whether a key is held without ever putting the key itself in the field. For key sources
// only, since it uses the remove button. Clearing the field also marks its text as committed: the
// next commit_field() finds it empty and does nothing.
void SourcesDialog::show_key_state(ApiSource::Id id)
{
    const SourceRow &row = m_sources[id];
    const bool kept = !m_context.source_keys().value(id).isEmpty();
    row.field->clear();
    row.field->setPlaceholderText(kept ? STORED_KEY : QString());
    row.remove->setEnabled(kept);
}

// Takes over what the field holds. An empty SearXNG field erases the stored address, but an empty
// key field means no new key was typed and leaves the held one alone; only remove_key() discards a
// key.
void SourcesDialog::commit_field(ApiSource::Id id)
{
    const QString text = m_sources[id].field->text().trimmed();
    if (id == ApiSource::Id::Searxng) {
        m_context.source_choices().searxng_instance = text;
        return;
    }
    if (text.isEmpty())
        return;
    // Must precede show_key_state(), which reads this map to choose the placeholder and enable the
    // remove button.
    m_context.source_keys().insert(id, text);
    show_key_state(id);
    // The outcome may arrive after the dialog is destroyed, hence the QPointer. On failure the key
    // stays in the context's map and a notice appears.
    m_context.keyring().store(
        id, text, [dialog = QPointer<SourcesDialog>(this)](const SourceKeyring::Outcome &outcome) {
            if (dialog && outcome.kind != SourceKeyring::Outcome::Kind::Done)
                dialog->show_notice(NO_KEYRING);
        });
}

void SourcesDialog::remove_key(ApiSource::Id id)
{
    // Kept empty, not dropped: the key the keyring may still be reading is not this run's.
    m_context.source_keys().insert(id, QString());
    // Unticking runs the toggled handler, which takes the source out of sources_on.
    m_sources[id].on->setChecked(false);
    show_key_state(id);
    m_context.keyring().remove(id, [](const SourceKeyring::Outcome &) {
        // Not found, or no keyring: there is nothing left to remove.
    });
}

// Tests what is typed now, or the value already held if the key field is empty. Committing first
// clears a key field, so the value is then read from the context and not from the widget.
void SourcesDialog::test_source(ApiSource::Id id)
{
    commit_field(id);
    const SourceRow &row = m_sources[id];
    const QString name = ApiSource::name_of(id);
    const QString needed = id == ApiSource::Id::Searxng
        ? m_context.source_choices().searxng_instance
        : m_context.source_keys().value(id);
    if (needed.isEmpty()) {
        row.result->setText(id == ApiSource::Id::Searxng
                                ? QStringLiteral("⛔ %1 : aucune adresse saisie.").arg(name)
                                : QStringLiteral("⛔ %1 : aucune clé saisie.").arg(name));
        return;
    }
    std::shared_ptr<const ApiSource> source;
    // A value the factory refuses with invalid_argument is reported in the row, and no request is
    // started.
    try {
        source = ApiSources::make(id, needed, m_context.source_bases());
    } catch (const std::invalid_argument &error) {
        row.result->setText(QStringLiteral("⛔ %1.").arg(QString::fromUtf8(error.what())));
        return;
    }
    // Disabled until the answer arrives, so a source has one test running at a time; the other
    // sources can still be tested meanwhile.
    row.test->setEnabled(false);
    row.result->setText(QStringLiteral("⏳ %1 : test en cours…").arg(name));
    m_probe.probe(std::move(source), [this, id, name](const ApiAnswer &answer) {
        const SourceRow &done = m_sources[id];
        done.result->setText(SourceProbe::verdict(name, answer));
        done.test->setEnabled(true);
    });
}

void SourcesDialog::show_notice(const QString &text)
{
    m_notice->setText(text);
    m_notice->show();
}

// Distinguishes three cases: an empty field gives an empty string, which is accepted as no
// service; a valid https address with a host gives the trimmed text; anything else, such as a
// plain http address, gives nullopt.
std::optional<QString> SourcesDialog::timestamp_entered() const
{
    const QString text = m_timestamp->text().trimmed();
    if (text.isEmpty())
        return text;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return text;
}

// Accepting, Escape and the window's close button all end here, so closing keeps the edits in
// every case. A bad timestamp address returns before QDialog::done(), which leaves the dialog open
// with the field focused.
void SourcesDialog::done(int result)
{
    const std::optional<QString> timestamp = timestamp_entered();
    if (!timestamp) {
        show_notice(QStringLiteral("⛔ %1 : adresse https:// attendue.").arg(TIMESTAMP_LABEL));
        m_timestamp->setFocus();
        return;
    }
    // Picks up text whose editingFinished has not fired, as when Escape is pressed while typing.
    // Key fields already committed are empty and are skipped.
    for (const ApiSource::Id id : ApiSource::ids())
        commit_field(id);
    m_context.source_choices().timestamp_service = *timestamp;
    // Runs after the fields and the timestamp address have been copied into the choices, so that
    // they are part of what is saved.
    m_context.guarded(QStringLiteral("Sources non enregistrées"),
                      [this] { m_context.save_source_choices(); });
    QDialog::done(result);
}
