// The window as a person sees it at its adaptive size on the usual screens: every tab after
// a scan, with stored requests, has no header or label narrower than its text, needs no
// horizontal scroll bar, and shows at least four rows of each table; the tab bar scrolls
// with its tabs whole; every button says what it does in a tooltip and has an icon and a
// text that stand out of its face; the sound switches show their state; the search tab
// shows its first steps until the first search.

#include "config.h"
#include "database/database_manager.h"
#include "support/http_fixture.h"
#include "support/painted_colours.h"
#include "support/wcag_contrast.h"
#include "support/window_fixture.h"
#include "support/window_scan.h"
#include "theme/window_geometry.h"
#include "ui/tabs/search_tab.h"
#include "ui/window/main_window.h"
#include "ui/window/startup.h"
#include "web/curl_http_client.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QtTest>

#include <memory>

namespace {

// The style sheet's padding on each side of a header section.
constexpr int HEADER_PADDING = 8;
constexpr int ROWS_SHOWN = 4;

// The window's adaptive size on a screen with a 40-pixel task bar. A small screen opens the
// window maximised, which only makes it larger, where a desktop lets it.
QSize client_size(const QSize &screen)
{
    return adaptive_window_geometry(QRect(QPoint(0, 0), screen - QSize(0, 40))).frame.size();
}

QString shown_text(const QLabel *label)
{
    if (label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
        QTextDocument document;
        document.setHtml(label->text());
        return document.toPlainText();
    }
    return label->text();
}

QString where(const QWidget *widget)
{
    return QStringLiteral("%1 \"%2\"")
        .arg(QLatin1String(widget->metaObject()->className()), widget->objectName());
}

void check_label(const QLabel *label)
{
    const QString text = shown_text(label);
    if (text.isEmpty())
        return;
    const QRect inside = label->contentsRect();
    const QFontMetrics metrics(label->font());
    const QString name = where(label) + QStringLiteral(" ") + text.left(60);
    if (label->wordWrap()) {
        QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                 qPrintable(QStringLiteral("%1: %2 px high").arg(name).arg(label->height())));
        return;
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    int widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    QVERIFY2(
        inside.width() >= widest,
        qPrintable(QStringLiteral("%1: %2 px for %3").arg(name).arg(inside.width()).arg(widest)));
    QVERIFY2(inside.height() >= metrics.height() * lines.size(),
             qPrintable(QStringLiteral("%1: %2 px high").arg(name).arg(inside.height())));
}

void check_table(const QTableWidget *table)
{
    const QHeaderView *header = table->horizontalHeader();
    QFont bold = header->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    for (int column = 0; column < table->columnCount(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const QString text = table->horizontalHeaderItem(column)->text();
        const int needed = metrics.horizontalAdvance(text) + 2 * HEADER_PADDING;
        QVERIFY2(header->sectionSize(column) >= needed,
                 qPrintable(QStringLiteral("%1, \"%2\": %3 px for %4")
                                .arg(where(table), text)
                                .arg(header->sectionSize(column))
                                .arg(needed)));
    }
    QVERIFY2(header->length() <= header->viewport()->width() + 1,
             qPrintable(QStringLiteral("%1: columns %2 px wide in %3")
                            .arg(where(table))
                            .arg(header->length())
                            .arg(header->viewport()->width())));
    const QHeaderView *rows = table->verticalHeader();
    const int row_height
        = table->rowCount() > 0 ? rows->sectionSize(0) : rows->defaultSectionSize();
    QVERIFY2(table->viewport()->height() >= ROWS_SHOWN * row_height,
             qPrintable(QStringLiteral("%1: %2 px high for rows of %3")
                            .arg(where(table))
                            .arg(table->viewport()->height())
                            .arg(row_height)));
}

void settle()
{
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

const QSize SCREENS[] = {{1366, 768}, {1600, 900}, {1920, 1080}};

} // namespace

class TestMainWindowLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void nothing_cut_data();
    void nothing_cut();
    void tab_bar_scrolls_without_a_tear();
    void every_button_has_a_tooltip();
    void every_button_icon_stands_out();
    void first_steps_until_the_first_search();
    void sound_switch_shows_both_states();

private:
    std::unique_ptr<HttpFixture> m_server;
    std::unique_ptr<WindowFixture> m_fixture;
};

void TestMainWindowLayout::initTestCase()
{
    QApplication::setFont(application_font());
    m_server = std::make_unique<HttpFixture>();
    one_site_web::serve(*m_server);
    m_fixture = std::make_unique<WindowFixture>(CurlHttpClient::loopback(m_server->port()));
    MainWindow &window = m_fixture->window;
    {
        DatabaseManager db(DB_PATH);
        db.save_removal_request(QStringLiteral("https://www.annuaire.example/fiche?id=7"),
                                QStringLiteral("dpo@annuaire.example"),
                                QStringLiteral("annuaire.example"), QStringLiteral("Camille"),
                                QStringLiteral("Suppression"), QStringLiteral("lettre"));
    }
    window.set_today_for_tests([] { return QDate(2026, 12, 21); });
    window.showNormal();
    scan_to_the_end(window, QStringLiteral("Camille Martin"));
}

void TestMainWindowLayout::cleanupTestCase()
{
    m_fixture.reset();
    m_server.reset();
}

void TestMainWindowLayout::nothing_cut_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("tab");
    WindowFixture plain;
    auto *tabs = widget<QTabWidget>(plain.window, "tabs");
    for (const QSize &screen : SCREENS) {
        for (int tab = 0; tab < tabs->count(); ++tab) {
            const QString name = QStringLiteral("%1x%2 %3")
                                     .arg(screen.width())
                                     .arg(screen.height())
                                     .arg(tabs->tabText(tab));
            QTest::newRow(name.toUtf8().constData()) << screen << tab;
        }
    }
}

void TestMainWindowLayout::nothing_cut()
{
    QFETCH(QSize, screen);
    QFETCH(int, tab);
    MainWindow &window = m_fixture->window;
    window.resize(client_size(screen));
    auto *tabs = widget<QTabWidget>(window, "tabs");
    tabs->setCurrentIndex(tab);
    settle();
    QCOMPARE(window.size(), client_size(screen));

    auto *area = qobject_cast<QScrollArea *>(tabs->currentWidget());
    QVERIFY(area);
    QVERIFY2(area->horizontalScrollBar()->maximum() == 0,
             qPrintable(QStringLiteral("page %1 px wide in %2")
                            .arg(area->widget()->minimumSizeHint().width())
                            .arg(area->viewport()->width())));

    QList<QLabel *> labels = area->widget()->findChildren<QLabel *>();
    // The header's labels above the tabs.
    for (QLabel *label : window.centralWidget()->findChildren<QLabel *>()) {
        if (!tabs->isAncestorOf(label))
            labels.append(label);
    }
    for (const QLabel *label : std::as_const(labels)) {
        if (label->isVisibleTo(&window))
            check_label(label);
        if (QTest::currentTestFailed())
            return;
    }
    for (const QTableWidget *table : area->widget()->findChildren<QTableWidget *>()) {
        if (table->isVisibleTo(&window))
            check_table(table);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestMainWindowLayout::tab_bar_scrolls_without_a_tear()
{
    MainWindow &window = m_fixture->window;
    window.resize(client_size(SCREENS[0]));
    auto *tabs = widget<QTabWidget>(window, "tabs");
    tabs->setCurrentIndex(tabs->count() - 1);
    settle();
    QVERIFY(tabs->usesScrollButtons());
    QTabBar *bar = tabs->tabBar();
    QCOMPARE(bar->elideMode(), Qt::ElideNone);
    for (int i = 0; i < bar->count(); ++i) {
        QFont font = bar->font();
        font.setBold(i == bar->currentIndex());
        QVERIFY2(bar->tabRect(i).width() >= QFontMetrics(font).horizontalAdvance(bar->tabText(i)),
                 qPrintable(bar->tabText(i)));
    }
    // The fourteen tabs do not fit at 1366 pixels: the bar scrolls, and its buttons show.
    int total = 0;
    for (int i = 0; i < bar->count(); ++i)
        total += bar->tabRect(i).width();
    QVERIFY(total > bar->width());
    int shown_buttons = 0;
    for (const QWidget *child : bar->findChildren<QWidget *>())
        shown_buttons += child->isVisible() ? 1 : 0;
    QVERIFY(shown_buttons >= 2);
    // The tear Qt draws at the edge of a scrolled bar is the stray glyph: the sheet removes it.
    QVERIFY(window.styleSheet().contains(QStringLiteral("QTabBar::tear")));
}

void TestMainWindowLayout::every_button_has_a_tooltip()
{
    MainWindow &window = m_fixture->window;
    QStringList missing;
    for (const QPushButton *button : window.findChildren<QPushButton *>()) {
        if (button->toolTip().trimmed().isEmpty())
            missing.append(button->text());
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

// The mean colour of the pixels `glyph` covers, drawn as `button` draws its text.
QColor glyph_colour(const QPushButton *button, const QString &glyph)
{
    QImage image(96, 96, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setFont(button->font());
        painter.setPen(button->palette().color(QPalette::ButtonText));
        painter.drawText(image.rect(), Qt::AlignCenter, glyph);
    }
    double red = 0;
    double green = 0;
    double blue = 0;
    double weight = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() < 128)
                continue;
            red += pixel.redF();
            green += pixel.greenF();
            blue += pixel.blueF();
            ++weight;
        }
    }
    return weight == 0 ? QColor() : QColor::fromRgbF(red / weight, green / weight, blue / weight);
}

// Each button's icon (its leading emoji or symbol), taken whole, and its text against the
// face the button is painted with: a grey pictogram on a blue face cannot be made out.
void TestMainWindowLayout::every_button_icon_stands_out()
{
    MainWindow &window = m_fixture->window;
    window.resize(client_size(SCREENS[2]));
    settle();
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        if (!button->isEnabled())
            continue;
        button->ensurePolished();
        const QImage drawn = button->grab().toImage();
        const QColor face = drawn.pixelColor(drawn.width() / 2, 4);
        const QColor text = button->palette().color(QPalette::ButtonText);
        QVERIFY2(wcag::contrast(text, face) >= wcag::TEXT_MINIMUM,
                 qPrintable(button->text() + text.name() + face.name()));
        const QString glyph = button->text().section(QLatin1Char(' '), 0, 0);
        if (glyph.isEmpty() || glyph.at(0).isLetterOrNumber())
            continue;
        const QColor icon = glyph_colour(button, glyph);
        QVERIFY2(icon.isValid(), qPrintable(button->text()));
        QVERIFY2(wcag::contrast(icon, face) >= wcag::TEXT_MINIMUM,
                 qPrintable(QStringLiteral("%1: %2 on %3, %4")
                                .arg(button->text(), icon.name(), face.name())
                                .arg(wcag::contrast(icon, face), 0, 'f', 2)));
    }
}

void TestMainWindowLayout::first_steps_until_the_first_search()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *first_steps = widget<QLabel>(window, "first_steps");
    QCOMPARE(first_steps->text(),
             QStringLiteral("Saisissez votre numéro, votre e-mail, un pseudo ou votre nom, puis "
                            "« 🔎 Rechercher ». Renseignez « 👤 Mon identité » pour signer vos "
                            "courriers."));
    QVERIFY(first_steps->isVisibleTo(&window));
    // Right under the search field.
    auto *query = widget<QLineEdit>(window, "query");
    window.show();
    settle();
    QVERIFY(first_steps->geometry().top() >= query->geometry().bottom());
    QVERIFY(first_steps->geometry().top()
            < widget<QTableWidget>(window, "table")->geometry().top());

    // A blank search is no search.
    query->setText(QStringLiteral("   "));
    window.search_tab().run_search();
    QVERIFY(first_steps->isVisibleTo(&window));

    query->setText(QStringLiteral("Camille Martin"));
    window.search_tab().run_search();
    QVERIFY(!first_steps->isVisibleTo(&window));
    QTRY_VERIFY_WITH_TIMEOUT(!window.scan_busy(), 60000);
}

// "Sound ON" keeps its text whichever its state: the box says it, an outline when off, filled
// when on.
void TestMainWindowLayout::sound_switch_shows_both_states()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    window.show();
    settle();
    const QColor box(0x8e, 0xd6, 0xff);
    for (const char *name : {"global_sound", "sound"}) {
        auto *sound = widget<QCheckBox>(window, name);
        // The two switches stay in step: each starts on.
        sound->setChecked(true);
        const int on = painted_colours::count(sound->grab().toImage(), sound->rect(), box);
        sound->setChecked(false);
        const int off = painted_colours::count(sound->grab().toImage(), sound->rect(), box);
        QCOMPARE(sound->text(), QStringLiteral("Sound ON"));
        QVERIFY2(off >= 30, qPrintable(QString::number(off)));
        // The filled box shows far more of it than the outline.
        QVERIFY2(on >= off + 60, qPrintable(QStringLiteral("%1 on, %2 off").arg(on).arg(off)));
    }
}

QTEST_MAIN(TestMainWindowLayout)
#include "test_main_window_layout.moc"
