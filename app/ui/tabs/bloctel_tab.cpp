#include "ui/tabs/bloctel_tab.h"

#include "config.h"
#include "privacy/url_list_text.h"
#include "ui/widgets/identity_notice.h"
#include "ui/widgets/widget_factory.h"
#include "ui/window/window_context.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

BloctelTab::BloctelTab(WindowContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    auto *layout = new QVBoxLayout(this);
    m_phone = new QLineEdit;
    m_phone->setObjectName(QStringLiteral("b_phone"));
    m_caller = new QLineEdit;
    m_caller->setObjectName(QStringLiteral("b_caller"));
    m_company = new QLineEdit;
    m_company->setObjectName(QStringLiteral("b_company"));
    m_date = new QLineEdit;
    m_date->setObjectName(QStringLiteral("b_date"));
    m_notes = new QTextEdit;
    m_notes->setObjectName(QStringLiteral("b_notes"));
    m_notes->setMinimumHeight(80);

    auto *buttons = new QHBoxLayout;
    auto *generate = new QPushButton(QStringLiteral("📝 Générer rapport Bloctel"));
    generate->setToolTip(
        QStringLiteral("Rédige le rapport d'appel indésirable à joindre à votre signalement."));
    connect(generate, &QPushButton::clicked, this, &BloctelTab::gen_bloctel);
    auto *home = new QPushButton(QStringLiteral("🌐 Ouvrir Bloctel"));
    home->setToolTip(QStringLiteral("Ouvre le site officiel Bloctel dans votre navigateur."));
    connect(home, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(BLOCTEL_HOME_URL)); });
    auto *signal = new QPushButton(QStringLiteral("🚨 Signalement"));
    signal->setToolTip(
        QStringLiteral("Ouvre la page Bloctel où l'on signale un démarchage téléphonique."));
    connect(signal, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(BLOCTEL_SIGNAL_URL)); });
    buttons->addWidget(generate);
    buttons->addWidget(home);
    buttons->addWidget(signal);
    buttons->addStretch();
    m_out = widgets::output_box();
    m_out->setObjectName(QStringLiteral("b_out"));

    layout->addWidget(new IdentityNotice(m_context.identity()));
    layout->addWidget(new QLabel(QStringLiteral("Numéro concerné")));
    layout->addWidget(m_phone);
    layout->addWidget(new QLabel(QStringLiteral("Numéro appelant")));
    layout->addWidget(m_caller);
    layout->addWidget(new QLabel(QStringLiteral("Société si connue")));
    layout->addWidget(m_company);
    layout->addWidget(new QLabel(QStringLiteral("Date/heure appel")));
    layout->addWidget(m_date);
    layout->addWidget(new QLabel(QStringLiteral("Notes")));
    layout->addWidget(m_notes);
    layout->addLayout(buttons);
    layout->addWidget(m_out);
}

void BloctelTab::set_search_term(const QString &term)
{
    m_phone->setText(BloctelReportBuilder::number_of_search(term));
}

void BloctelTab::gen_bloctel()
{
    const QString phone = m_phone->text().isEmpty()
        ? BloctelReportBuilder::number_of_search(m_context.search().last_query)
        : m_phone->text();
    m_out->setPlainText(m_bloctel.build(phone, UrlListText::text(m_context.urls()),
                                        m_caller->text(), m_company->text(), m_date->text(),
                                        m_notes->toPlainText(), m_context.today(),
                                        m_context.identity().identity()));
}
