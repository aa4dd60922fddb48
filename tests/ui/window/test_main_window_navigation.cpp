// Finding one's way through the window at 1366 × 768, 1600 × 900 and 1920 × 1080: the "☰"
// list of every tab, Ctrl+Tab and Ctrl+Shift+Tab, a tab bar that never shows a label cut at
// its edge, one scroll bar per axis on each tab, scroll bars in the theme's colours, the empty
// states that say what will appear, and the map brought into view once drawn.

#include "support/window_fixture.h"
#include "ui/window/main_tabs.h"
#include "ui/window/main_window.h"
#include "ui/window/startup.h"
#include "ui/window/whole_tab_bar.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Ordered from smallest to largest, and the tests rely on it: the first entry is the size each
// test starts from, the last is the one where pages are expected to fit.
const QSize SCREENS[] = {{1366, 768}, {1600, 900}, {1920, 1080}};

// Repeated because one layout pass can cause another, as when a scroll bar appears and narrows the
// page beside it. Sizes and grabbed images read before this may describe the previous layout.
void settle()
{
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// To be called from a test's data function. It declares the column that the test fetches as
// "screen" and names each row after its size, such as 1366x768.
void add_screen_rows()
{
    QTest::addColumn<QSize>("screen");
    for (const QSize &screen : SCREENS)
        QTest::addRow("%dx%d", screen.width(), screen.height()) << screen;
}

QString tab_name(const QTabWidget *tabs, int index)
{
    return QStringLiteral("%1 (%2)").arg(tabs->tabText(index)).arg(index);
}

} // namespace

// All the tests share one window, built once because none of them needs a scan. Size and open tab
// are put back before each test by init(); other changes, such as a generated map, last until the
// end.
class TestMainWindowNavigation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void menu_lists_and_opens_every_tab();
    void ctrl_tab_goes_through_the_tabs_data();
    void ctrl_tab_goes_through_the_tabs();
    void no_label_is_cut_at_the_bar_edge_data();
    void no_label_is_cut_at_the_bar_edge();
    void one_scroll_bar_per_axis_data();
    void one_scroll_bar_per_axis();
    void scroll_bars_are_drawn_in_the_theme();
    void empty_states_say_what_will_appear_data();
    void empty_states_say_what_will_appear();
    // Kept last: Qt Test runs the slots in the order of their declaration, and the map stays in
    // the shared window, where the empty states are checked earlier.
    void generated_map_is_brought_into_view();

private:
    // Valid only between initTestCase() and cleanupTestCase(), while the fixture exists.
    MainWindow &window() { return m_fixture->window; }
    QTabWidget *tabs() { return widget<QTabWidget>(window(), "tabs"); }
    void show_at(const QSize &size);

    std::unique_ptr<WindowFixture> m_fixture;
};

void TestMainWindowNavigation::initTestCase()
{
    // Set before the window is built, so that its widgets are measured with this font from the
    // start.
    QApplication::setFont(application_font());
    m_fixture = std::make_unique<WindowFixture>();
    window().showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&window()));
}

void TestMainWindowNavigation::cleanupTestCase()
{
    m_fixture.reset();
}

// Qt Test calls this before each test and also before each data row, so a row never inherits the
// size or tab of the one before.
void TestMainWindowNavigation::init()
{
    show_at(SCREENS[0]);
    tabs()->setCurrentIndex(0);
    settle();
}

void TestMainWindowNavigation::show_at(const QSize &size)
{
    window().resize(size);
    settle();
}

// Works through the menu's actions without opening it. Each round compares the titles with the
// tabs, checks that the tick is on the open tab alone, then triggers one entry.
void TestMainWindowNavigation::menu_lists_and_opens_every_tab()
{
    auto *button = widget<QToolButton>(window(), "tabs_menu");
    QCOMPARE(button->text(), QStringLiteral("☰"));
    QVERIFY(button->isVisible());
    QCOMPARE(tabs()->cornerWidget(Qt::TopRightCorner), button);
    QMenu *menu = button->menu();
    QVERIFY(menu);
    QStringList titles;
    for (int index = 0; index < tabs()->count(); ++index)
        titles.append(tabs()->tabText(index));
    // Starting from tab 0, this order makes each round change the tab: 0 to 14, 14 to 9, 9 to 0.
    // Each round therefore also checks the tick against the tab opened by the previous one.
    for (int chosen : {14, 9, 0}) {
        // Emitted by hand since the menu is never popped up; whatever is connected to the signal
        // has then run before the actions are read.
        Q_EMIT menu->aboutToShow();
        QStringList listed;
        for (const QAction *action : menu->actions()) {
            listed.append(action->text());
            // The title has just been appended, so the size less one is this action's index: 0 for
            // the first action, whose title makes the list one long.
            QCOMPARE(action->isChecked(), listed.size() - 1 == tabs()->currentIndex());
        }
        // Compared before the list is indexed: equal lists guarantee that the chosen position
        // exists.
        QCOMPARE(listed, titles);
        menu->actions().at(chosen)->trigger();
        QCOMPARE(tabs()->currentIndex(), chosen);
    }
}

// With fifteen tabs the last index is 14, hence the two rows that wrap round. Going back is tried
// with both key codes, since Shift+Tab can arrive as Backtab or as Tab with Shift held.
void TestMainWindowNavigation::ctrl_tab_goes_through_the_tabs_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("to");
    const int control = Qt::ControlModifier;
    const int control_shift = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::newRow("next") << 3 << int(Qt::Key_Tab) << control << 4;
    QTest::newRow("next from the last, round to the first")
        << 14 << int(Qt::Key_Tab) << control << 0;
    QTest::newRow("previous (Backtab)") << 4 << int(Qt::Key_Backtab) << control_shift << 3;
    QTest::newRow("previous (Shift+Tab)") << 4 << int(Qt::Key_Tab) << control_shift << 3;
    QTest::newRow("previous from the first, round to the last")
        << 0 << int(Qt::Key_Backtab) << control_shift << 14;
}

// From a field of a page, as from anywhere in the window.
void TestMainWindowNavigation::ctrl_tab_goes_through_the_tabs()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, to);
    tabs()->setCurrentIndex(from);
    window().activateWindow();
    // Focus takes effect only in the active window; without this wait, focusWidget() below could
    // be null.
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    QWidget *page = tabs()->currentWidget();
    QWidget *focus = nullptr;
    for (QWidget *candidate : page->findChildren<QWidget *>()) {
        // A bit test, because the strong and wheel policies include click focus as well. Widgets
        // reached by Tab alone, or not at all, are passed over.
        if (candidate->isVisible() && candidate->focusPolicy() & Qt::ClickFocus) {
            focus = candidate;
            break;
        }
    }
    QVERIFY(focus);
    focus->setFocus();
    // Sent to the widget that really holds the focus, which is not the candidate itself if that
    // one hands focus to a proxy.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(tabs()->currentIndex(), to);
}

void TestMainWindowNavigation::no_label_is_cut_at_the_bar_edge_data()
{
    add_screen_rows();
}

// Whatever tab is open, a tab the bar's edge or its scroll buttons would cut is not drawn: its
// place shows the window's background only.
void TestMainWindowNavigation::no_label_is_cut_at_the_bar_edge()
{
    QFETCH(QSize, screen);
    show_at(screen);
    auto *bar = qobject_cast<WholeTabBar *>(tabs()->tabBar());
    QVERIFY(bar);
    int cut_tabs = 0;
    for (int current = 0; current < tabs()->count(); ++current) {
        tabs()->setCurrentIndex(current);
        settle();
        const QImage image = bar->grab().toImage();
        const QRect clear = bar->clear_area();
        const QColor background = bar->palette().color(QPalette::Window);
        for (int index = 0; index < bar->count(); ++index) {
            const QRect tab = bar->tabRect(index);
            // Both edges are inclusive in QRect. With a clear area from 0 to 999, a tab from 950
            // to 1049 is cut, while one ending at 999 is whole.
            const bool cut = tab.left() < clear.left() || tab.right() > clear.right();
            // The part of the tab inside the clear area: 950 to 999 in that example, 50 pixels
            // wide. A tab wholly beyond the edge, say 1100 to 1199, gives a negative width and is
            // skipped below.
            const QRect shown(QPoint(std::max(tab.left(), clear.left()), 0),
                              QPoint(std::min(tab.right(), clear.right()), bar->height() - 1));
            if (!cut || shown.width() <= 0)
                continue;
            // Counted only for tabs partly inside the clear area, so that the final check proves
            // some pixels were really compared.
            ++cut_tabs;
            for (int y = shown.top(); y <= shown.bottom(); ++y) {
                for (int x = shown.left(); x <= shown.right(); ++x) {
                    if (image.pixelColor(x, y) != background)
                        QFAIL(
                            qPrintable(QStringLiteral("%1 open: %2 drawn at (%3, %4)")
                                           .arg(tab_name(tabs(), current), tab_name(tabs(), index))
                                           .arg(x)
                                           .arg(y)));
                }
            }
        }
    }
    // The fifteen tabs never fit: some tab is at the edge at every size.
    QVERIFY(cut_tabs > 0);
}

void TestMainWindowNavigation::one_scroll_bar_per_axis_data()
{
    add_screen_rows();
}

void TestMainWindowNavigation::one_scroll_bar_per_axis()
{
    QFETCH(QSize, screen);
    show_at(screen);
    int pages_that_scroll = 0;
    for (int index = 0; index < tabs()->count(); ++index) {
        tabs()->setCurrentIndex(index);
        settle();
        auto *area = qobject_cast<QScrollArea *>(tabs()->currentWidget());
        QVERIFY(area);
        const bool down = area->verticalScrollBar()->isVisible();
        const bool across = area->horizontalScrollBar()->isVisible();
        pages_that_scroll += down ? 1 : 0;
        // The search starts from the page's content, which leaves out the outer area and its own
        // bars. Each axis is judged separately: a page that scrolls down may still hold a box that
        // scrolls sideways.
        for (const QAbstractScrollArea *inner :
             area->widget()->findChildren<QAbstractScrollArea *>()) {
            if (!inner->isVisible())
                continue;
            QVERIFY2(!(down && inner->verticalScrollBar()->isVisible()),
                     qPrintable(tab_name(tabs(), index) + u' ' + inner->objectName()));
            QVERIFY2(!(across && inner->horizontalScrollBar()->isVisible()),
                     qPrintable(tab_name(tabs(), index) + u' ' + inner->objectName()));
        }
    }
    // At 1366 × 768 the long tabs scroll as pages; their boxes then keep no bar of their own.
    if (screen == SCREENS[0])
        QVERIFY(pages_that_scroll > 0);
    // Back at a size where the pages fit, the boxes show their bars again.
    if (screen == SCREENS[2]) {
        // init() has already shown the window at the smallest size, so this row reaches the large
        // one by growing. The policy is read rather than the bar's visibility.
        tabs()->setCurrentIndex(3);
        settle();
        auto *summary = widget<QTextEdit>(window(), "dashboard_summary");
        QCOMPARE(summary->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
}

// The groove of a scroll bar is the theme's dark table colour, not a dithered pattern, and its
// handle the theme's blue.
void TestMainWindowNavigation::scroll_bars_are_drawn_in_the_theme()
{
    // At the starting size this tab must be long enough to scroll, which the check below demands;
    // otherwise there is no bar to photograph.
    tabs()->setCurrentIndex(12);
    settle();
    auto *area = qobject_cast<QScrollArea *>(tabs()->currentWidget());
    QVERIFY(area && area->verticalScrollBar()->isVisible());
    const QImage image = area->verticalScrollBar()->grab().toImage();
    // Number of pixels of each colour. The keys include alpha, and rgb() gives an opaque value, so
    // the lookups below count fully opaque pixels only.
    QMap<QRgb, int> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++colours[image.pixel(x, y)];
    }
    const int pixels = image.width() * image.height();
    // Groove and handle fill nearly everything; the rest is the handle's rounded edge.
    const int groove = colours.value(QColor(QStringLiteral("#0b1627")).rgb());
    const int handle = colours.value(QColor(QStringLiteral("#2f80ed")).rgb());
    // Both colours must be present, because a bar drawn entirely in one of them would pass the
    // nine-tenths check that follows.
    QVERIFY2(groove > 0 && handle > 0, qPrintable(QString::number(colours.size())));
    // Multiplied before dividing, to keep the integer arithmetic exact enough: a bar of 10 by 600
    // has 6000 pixels, of which more than 5400 must be groove or handle.
    QVERIFY2(groove + handle > pixels * 9 / 10,
             qPrintable(QStringLiteral("%1 + %2 of %3").arg(groove).arg(handle).arg(pixels)));
    // Checked apart, since a few white pixels could hide in the tenth left to the rounded edges.
    QCOMPARE(colours.value(QColor(Qt::white).rgb()), 0);
}

// Pairs a text box's object name with the words that must follow the common opening of its
// placeholder. QTest stores the plain literals as QString, which matches the columns.
void TestMainWindowNavigation::empty_states_say_what_will_appear_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("appears");
    QTest::newRow("dashboard") << "dashboard_summary"
                               << "l'indice d'exposition";
    QTest::newRow("action assistant") << "action_output"
                                      << "le plan d'action";
    QTest::newRow("CORE AI") << "core_ai_output"
                             << "la synthèse de votre exposition";
    QTest::newRow("CORE Graph") << "core_graph_output"
                                << "la carte";
}

void TestMainWindowNavigation::empty_states_say_what_will_appear()
{
    QFETCH(QString, view);
    QFETCH(QString, appears);
    auto *box = widget<QTextEdit>(window(), view.toUtf8().constData());
    QCOMPARE(box->toPlainText(), QString());
    QVERIFY2(box->placeholderText().startsWith(QStringLiteral("Lancez une recherche : ") + appears),
             qPrintable(box->placeholderText()));
    // The stem is cut short to accept both the singular "apparaîtra" and the plural
    // "apparaîtront".
    QVERIFY(box->placeholderText().contains(QStringLiteral("apparaîtr")));
}

void TestMainWindowNavigation::generated_map_is_brought_into_view()
{
    tabs()->setCurrentIndex(9);
    settle();
    auto *area = qobject_cast<QScrollArea *>(tabs()->currentWidget());
    QVERIFY(area);
    // Starting at the top means that the scrolled position found at the end comes from the click.
    QCOMPARE(area->verticalScrollBar()->value(), 0);
    QPushButton *generate = button(window(), QStringLiteral("🕸 Générer la carte"));
    QVERIFY(generate);
    generate->click();
    QCOMPARE(window().statusBar()->currentMessage(), QStringLiteral("✅ Carte prête ci-dessous."));
    QWidget *map = widget<QWidget>(window(), "core_graph_map");
    // Measured from the top of the visible part, so a negative value means that the map begins
    // above it.
    const int top = map->mapTo(area->viewport(), QPoint(0, 0)).y();
    // A map taller than the viewport cannot fit whole, so it only has to fill it. With a viewport
    // of 500, a map of 700 must start at exactly 0, and one of 400 anywhere from 0 to 100.
    const int shown = std::min(map->height(), area->viewport()->height());
    QVERIFY2(top >= 0 && top + shown <= area->viewport()->height(),
             qPrintable(QStringLiteral("%1 + %2").arg(top).arg(shown)));
    // Shows that the page had to move: a map already in view at the top would meet the previous
    // check without any scrolling.
    QVERIFY(area->verticalScrollBar()->value() > 0);
}

QTEST_MAIN(TestMainWindowNavigation)
#include "test_main_window_navigation.moc"
