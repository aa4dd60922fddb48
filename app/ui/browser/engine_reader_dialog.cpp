#include "ui/browser/engine_reader_dialog.h"

#include "config.h"
#include "contacts/html_document.h"
#include "contacts/result_page_links.h"
#include "contacts/result_page_outcome.h"
#include "ui/browser/browser_profile.h"
#include "ui/browser/confined_page.h"
#include "ui/browser/host_confinement.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <algorithm>

namespace {

// The words searched, as the query URL carries them.
QString query_text(const QUrl &url)
{
    const QUrlQuery query(url);
    for (const char *key : {"q", "p", "query"}) {
        // A form's encoding: "+" is a space, "%2B" a plus sign.
        QString value = query.queryItemValue(QLatin1String(key), QUrl::FullyEncoded);
        value.replace(QLatin1Char('+'), QLatin1Char(' '));
        if (!value.isEmpty())
            return QUrl::fromPercentEncoding(value.toUtf8());
    }
    return url.toString();
}

} // namespace

EngineReaderDialog::EngineReaderDialog(BrowserProfile &profile, Reading reading, QWidget *parent)
    : QDialog(parent),
      m_profile(profile),
      m_reading(std::move(reading)),
      m_confinement(new HostConfinement(m_reading.hosts, AddressPolicy::from_environment(), this)),
      m_page(new ConfinedPage(profile.profile(), *m_confinement, this)),
      m_view(new QWebEngineView(this)),
      m_engine_label(new QLabel),
      m_query_label(new QLabel),
      m_status_label(new QLabel),
      m_wait_label(new QLabel),
      m_extend_button(new QPushButton(QStringLiteral("⏳ Prolonger l'attente"))),
      m_stop_button(new QPushButton(QStringLiteral("Arrêter"))),
      m_poll_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("engine_reader_dialog"));
    setWindowTitle(QStringLiteral("🧩 %1 — navigateur intégré").arg(m_reading.name));
    m_view->setPage(m_page);
    m_engine_label->setObjectName(QStringLiteral("browser_engine_label"));
    m_query_label->setObjectName(QStringLiteral("browser_query_label"));
    m_status_label->setObjectName(QStringLiteral("browser_status_label"));
    m_status_label->setWordWrap(true);
    m_wait_label->setObjectName(QStringLiteral("browser_wait_label"));
    m_extend_button->setObjectName(QStringLiteral("browser_extend"));
    m_extend_button->setEnabled(false);
    m_stop_button->setObjectName(QStringLiteral("browser_stop"));
    auto *clear = new QPushButton(QStringLiteral("🧽 Effacer les cookies du navigateur"));
    clear->setObjectName(QStringLiteral("browser_clear_cookies"));
    clear->setToolTip(QStringLiteral("Efface les cookies et le cache du navigateur intégré : "
                                     "consentements et vérifications sont à refaire."));

    auto *header = new QHBoxLayout;
    header->addWidget(m_engine_label, 1);
    header->addWidget(m_query_label);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_wait_label, 1);
    buttons->addWidget(m_extend_button);
    buttons->addWidget(clear);
    buttons->addWidget(m_stop_button);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(m_status_label);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);
    resize(1100, 780);

    connect(m_page, &QWebEnginePage::loadStarted, this, [this] {
        if (m_phase == Phase::Settling || m_phase == Phase::Verifying)
            m_since_loaded.invalidate();
    });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this] {
        if (m_phase == Phase::Loading) {
            m_phase = Phase::Settling;
            m_since_answer.start();
        }
        m_since_loaded.start();
        poll();
    });
    connect(m_poll_timer, &QTimer::timeout, this, &EngineReaderDialog::poll);
    connect(m_extend_button, &QPushButton::clicked, this, [this] {
        m_wait_deadline = QDeadlineTimer(m_wait_deadline.remainingTime()
                                         + BROWSER_VERIFICATION_WAIT_S * 1000LL);
        show_wait();
    });
    connect(m_stop_button, &QPushButton::clicked, this,
            [this] { finish(false, QStringLiteral("Lecture arrêtée.")); });
    connect(clear, &QPushButton::clicked, this, [this] { m_profile.clear_cookies(); });
    connect(m_confinement, &HostConfinement::addresses_checked, this, [this] {
        if (m_profile.confinement().checked())
            load(0);
    });
    connect(&m_profile.confinement(), &HostConfinement::addresses_checked, this, [this] {
        if (m_confinement->checked() && m_phase == Phase::Checking)
            load(0);
    });
    m_poll_timer->setInterval(POLL_MS);
}

EngineReaderDialog::~EngineReaderDialog()
{
    // The page goes before its view and its interceptor.
    m_view->setPage(nullptr);
    delete m_page;
}

void EngineReaderDialog::start()
{
    m_engine_label->setText(
        QStringLiteral("🧩 Lecture de %1 dans le navigateur intégré").arg(m_reading.name));
    m_status_label->setText(
        QStringLiteral("Vérification des adresses de %1...").arg(m_reading.name));
    if (m_reading.urls.isEmpty()) {
        finish(true, QStringLiteral("Aucune requête à lire."));
        return;
    }
    m_confinement->check_addresses();
}

void EngineReaderDialog::load(int query)
{
    if (m_phase == Phase::Ended)
        return;
    m_query = query;
    const QUrl url(m_reading.urls.at(query));
    if (!m_confinement->permits(url)) {
        finish(false,
               QStringLiteral("⚠ %1 n'est pas joignable depuis le navigateur intégré "
                              "(adresse refusée ou introuvable).")
                   .arg(url.host()));
        return;
    }
    m_engine_label->setText(
        QStringLiteral("🧩 Lecture de %1 dans le navigateur intégré — « %2 »")
            .arg(m_reading.name, query_text(url)));
    m_query_label->setText(
        QStringLiteral("Requête %1/%2").arg(query + 1).arg(m_reading.urls.size()));
    m_status_label->setText(QStringLiteral("Chargement de la page de résultats..."));
    m_phase = Phase::Loading;
    m_since_loaded.invalidate();
    m_page->load(url);
    m_poll_timer->start();
}

void EngineReaderDialog::poll()
{
    if (m_phase == Phase::Verifying) {
        show_wait();
        if (m_wait_deadline.hasExpired()) {
            finish(false, QStringLiteral("Délai d'attente dépassé : lecture arrêtée."));
            return;
        }
    }
    if ((m_phase != Phase::Settling && m_phase != Phase::Verifying) || m_reading_html
        || !m_since_loaded.isValid())
        return;
    m_reading_html = true;
    m_page->toHtml([self = QPointer<EngineReaderDialog>(this)](const QString &html) {
        if (self) {
            self->m_reading_html = false;
            self->read_html(html);
        }
    });
}

void EngineReaderDialog::read_html(const QString &html)
{
    if (m_phase != Phase::Settling && m_phase != Phase::Verifying)
        return;
    const HtmlDocument document(html, true);
    const QList<OrganicResult> results = ResultPageLinks::organic_results(document.anchors());
    const ResultPageOutcome outcome = ResultPageOutcome::of({m_page->url().toString(),
                                                             200,
                                                             {},
                                                             document.structure(),
                                                             static_cast<int>(results.size())});
    const bool settled = m_since_loaded.isValid() && m_since_loaded.elapsed() >= SETTLE_MS;
    using Kind = ResultPageOutcome::Kind;
    switch (outcome.kind()) {
    case Kind::Results:
        take(results);
        return;
    case Kind::Empty:
        if (settled)
            take({});
        return;
    case Kind::JavaScript:
        if (settled)
            wait_for_person();
        return;
    default:
        wait_for_person();
    }
}

void EngineReaderDialog::take(const QList<OrganicResult> &results)
{
    QStringList links;
    for (const OrganicResult &result : results)
        links.append(result.url);
    ++m_pages_read;
    m_links += static_cast<int>(links.size());
    m_status_label->setText(
        QStringLiteral("Page de résultats lue : %1 lien(s).").arg(links.size()));
    m_wait_label->clear();
    m_extend_button->setEnabled(false);
    Q_EMIT results_read(m_reading.engine, m_query, results);
    Q_EMIT page_read(m_reading.engine, links);
    if (m_query + 1 >= m_reading.urls.size()) {
        finish(true,
               QStringLiteral("Lecture terminée : %1 page(s) lue(s), %2 lien(s).")
                   .arg(m_pages_read)
                   .arg(m_links));
        return;
    }
    m_phase = Phase::Pacing;
    const qint64 wait = std::max<qint64>(0, m_reading.interval_ms - m_since_answer.elapsed());
    QTimer::singleShot(wait, this, [this, next = m_query + 1] { load(next); });
}

void EngineReaderDialog::wait_for_person()
{
    if (m_phase == Phase::Verifying)
        return;
    m_phase = Phase::Verifying;
    m_wait_deadline = QDeadlineTimer(BROWSER_VERIFICATION_WAIT_S * 1000LL);
    m_status_label->setText(QStringLiteral("Une vérification est demandée par %1 : faites-la "
                                           "ci-dessous, la lecture reprend ensuite.")
                                .arg(m_reading.name));
    m_extend_button->setEnabled(true);
    show_wait();
    show();
    raise();
    activateWindow();
}

void EngineReaderDialog::show_wait()
{
    m_wait_label->setText(QStringLiteral("Attente de la vérification : encore %1 s.")
                              .arg((m_wait_deadline.remainingTime() + 999) / 1000));
}

void EngineReaderDialog::finish(bool completed, const QString &status)
{
    if (m_phase == Phase::Ended)
        return;
    m_phase = Phase::Ended;
    m_poll_timer->stop();
    m_page->triggerAction(QWebEnginePage::Stop);
    m_status_label->setText(status);
    m_wait_label->clear();
    m_extend_button->setEnabled(false);
    m_stop_button->setEnabled(false);
    Q_EMIT ended(m_reading.engine, m_pages_read, m_links, completed);
}

void EngineReaderDialog::closeEvent(QCloseEvent *event)
{
    finish(false, QStringLiteral("Lecture arrêtée."));
    QDialog::closeEvent(event);
}
