/*
 * Displays a text report of the current search and rewrites it on demand. The two factory
 * functions each pair a Look, the fixed texts and sizes, with a Build closure that computes the
 * report; the shared constructor and refresh() know nothing of which report they show. The
 * closures read the search state when they are called, so pressing the button reflects the latest
 * scan.
 */
#include "ui/tabs/report_tab.h"

#include "intelligence/action_assistant.h"
#include "intelligence/core_ai.h"
#include "scan/found_sites.h"
#include "ui/widgets/widget_factory.h"
#include "ui/window/window_context.h"

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

// Copies the report name and takes over the closure; the rest of look is used up here, so the
// caller's Look may be a local variable.
ReportTab::ReportTab(const Look &look, Build build)
    : m_report_name(look.report_name), m_build(std::move(build))
{
    m_view = widgets::report_view(look.minimum_height);
    m_view->setObjectName(QLatin1String(look.object_name));
    // Qt shows the placeholder while the view is empty, so it disappears with the first report or
    // error text.
    m_view->setPlaceholderText(look.empty_text);
    auto *layout = new QVBoxLayout(this);
    auto *button = new QPushButton(look.button_text);
    button->setToolTip(look.button_tooltip);
    connect(button, &QPushButton::clicked, this, &ReportTab::refresh);
    layout->addWidget(widgets::section_title(look.title));
    layout->addWidget(button);
    layout->addWidget(m_view, 1);
}

// Errors from the closure end here as text in the view, replacing the previous report; the next
// press simply tries again.
void ReportTab::refresh()
{
    try {
        m_view->setPlainText(m_build());
    } catch (const std::exception &error) {
        m_view->setPlainText(QStringLiteral("%1 indisponible : %2")
                                 .arg(m_report_name, QString::fromUtf8(error.what())));
    }
}

// Returns a tab without a parent, so the caller must place it in a widget or otherwise own it.
ReportTab *ReportTab::action_plan(WindowContext &context)
{
    const Look look {QStringLiteral("Assistant d'analyse et plan d'action"),
                     QStringLiteral("🧭 Générer le plan d'action"),
                     QStringLiteral("Propose, domaine par domaine, les démarches à faire en "
                                    "premier d'après le dernier scan."),
                     QStringLiteral("Assistant"),
                     "action_output",
                     520,
                     QStringLiteral("Lancez une recherche : le plan d'action, domaine par domaine "
                                    "(qui contacter, pour quelle démarche), apparaîtra ici à la "
                                    "fin du scan.")};
    // Holds the context by reference: it must outlive the tab. look is not captured, as it is gone
    // once this function returns.
    return new ReportTab(look, [&context] {
        const SearchState &state = context.search();
        const FoundSites sites(context);
        const CollectedContacts &lists = context.collected();
        // The assistant receives the numbers of e-mails, phones and addresses, not the contacts
        // themselves.
        return ActionAssistant().build_recommendations(
            state.last_query, sites.ranked(50), static_cast<int>(lists.emails.size()),
            static_cast<int>(lists.phones.size()), static_cast<int>(lists.addresses.size()),
            sites.evidence_sites());
    });
}

ReportTab *ReportTab::core_ai(WindowContext &context)
{
    const Look look {QStringLiteral("CORE AI — Synthèse intelligente"),
                     QStringLiteral("🤖 Générer l'analyse CORE AI"),
                     QStringLiteral("Résume votre exposition et ses priorités d'après le "
                                    "dernier scan."),
                     QStringLiteral("CORE AI"),
                     "core_ai_output",
                     560,
                     QStringLiteral("Lancez une recherche : la synthèse de votre exposition et ses "
                                    "priorités apparaîtront ici à la fin du scan.")};
    return new ReportTab(look, [&context] {
        const SearchState &state = context.search();
        const FoundSites sites(context);
        // Kept in a variable because both the exposure and the brief use it; they therefore
        // describe the same ranking.
        const QList<RankedResult> ranked = sites.ranked(50);
        const CollectedContacts &lists = context.collected();
        return CoreAI().build_scan_brief(
            state.last_query, sites.exposure(ranked), ranked, static_cast<int>(lists.emails.size()),
            static_cast<int>(lists.phones.size()), static_cast<int>(lists.addresses.size()),
            sites.evidence_sites());
    });
}
