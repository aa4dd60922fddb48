/*
 * Builds the tab widget's bar, corner menu and keyboard shortcuts. The menu entries hand
 * setCurrentIndex the index they were listed with, the shortcuts hand go() a step, and no state is
 * kept besides the tab widget's own.
 */
#include "ui/window/main_tabs.h"

#include "ui/window/whole_tab_bar.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>

MainTabs::MainTabs(QWidget *parent) : QTabWidget(parent)
{
    auto *bar = new WholeTabBar(this);
    // As on the bar QTabWidget makes itself: the pane's frame is the base line.
    bar->setDrawBase(false);
    // Before any tab is added, as QTabWidget requires; the scroll buttons are set afterwards
    // because that setting goes to the bar in place.
    setTabBar(bar);
    setUsesScrollButtons(true);

    m_menu_button = new QToolButton(this);
    m_menu_button->setObjectName(QStringLiteral("tabs_menu"));
    m_menu_button->setText(QStringLiteral("☰"));
    m_menu_button->setToolTip(QStringLiteral("Liste tous les onglets et ouvre celui choisi."));
    m_menu_button->setAccessibleName(QStringLiteral("Tous les onglets"));
    m_menu_button->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_menu_button);
    menu->setObjectName(QStringLiteral("tabs_menu_list"));
    m_menu_button->setMenu(menu);
    // Made afresh at each opening: the titles and the current tab as they are then.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        for (int index = 0; index < count(); ++index) {
            QAction *action = menu->addAction(tabText(index));
            action->setCheckable(true);
            action->setChecked(index == currentIndex());
            connect(action, &QAction::triggered, this, [this, index] { setCurrentIndex(index); });
        }
    });
    setCornerWidget(m_menu_button, Qt::TopRightCorner);

    const auto shortcut = [this](const QKeySequence &keys, int step) {
        auto *next = new QShortcut(keys, this);
        next->setContext(Qt::WindowShortcut);
        connect(next, &QShortcut::activated, this, [this, step] { go(step); });
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), 1);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1);
    // Shift+Tab often arrives as Key_Backtab rather than Key_Tab, so the way back is bound under
    // both.
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1);
}

void MainTabs::go(int step)
{
    // Without tabs the modulo would divide by zero. Adding count() keeps the sum from going
    // negative: of 5 tabs, from 0 with step -1, (0 - 1 + 5) % 5 = 4.
    if (count() > 0)
        setCurrentIndex((currentIndex() + step + count()) % count());
}
