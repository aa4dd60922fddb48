/*
 * Checks the colours a ForegroundDelegate really paints, by grabbing a one-cell themed table as an
 * image and examining its pixels. The first test runs once per data row, with or without colours
 * set on the item and with or without word wrap; the second selects the cell and expects the
 * selection's colours instead. Both show the table and wait until it is exposed before they grab
 * it.
 */
#include "support/painted_colours.h"
#include "theme/theme_manager.h"
#include "ui/widgets/foreground_delegate.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QtTest>

#include <optional>

class TestForegroundDelegate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void item_colours_win_over_the_style_sheet_data();
    void item_colours_win_over_the_style_sheet();
    void a_selected_item_takes_the_selection_colours();
};

using painted_colours::close_to;
using painted_colours::count;

// An empty optional means the item sets no such colour, and the test then expects the style
// sheet's.
void TestForegroundDelegate::item_colours_win_over_the_style_sheet_data()
{
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<std::optional<QColor>>("foreground");
    QTest::addColumn<std::optional<QColor>>("background");

    const QColor red(Qt::red);
    const QColor yellow(Qt::yellow);
    const QColor cyan(Qt::cyan);
    const QColor dark_blue(Qt::darkBlue);
    QTest::newRow("red text") << false << std::optional(red) << std::optional<QColor>();
    QTest::newRow("yellow text, wrapped")
        << true << std::optional(yellow) << std::optional<QColor>();
    QTest::newRow("cyan on dark blue, wrapped")
        << true << std::optional(cyan) << std::optional(dark_blue);
    QTest::newRow("sheet's text on dark blue")
        << false << std::optional<QColor>() << std::optional(dark_blue);
    QTest::newRow("no colour of its own")
        << true << std::optional<QColor>() << std::optional<QColor>();
}

// The theme's style sheet gives every item one text colour and one background; an item
// with colours of its own is drawn in them, and an item without in the sheet's.
void TestForegroundDelegate::item_colours_win_over_the_style_sheet()
{
    QFETCH(bool, wrap);
    QFETCH(std::optional<QColor>, foreground);
    QFETCH(std::optional<QColor>, background);

    QTableWidget table(1, 1);
    ThemeManager::apply(&table);
    // A view does not take ownership of its delegate; the table is passed as parent so that it
    // deletes it.
    table.setItemDelegate(new ForegroundDelegate(&table));
    table.setWordWrap(wrap);
    table.horizontalHeader()->setDefaultSectionSize(300);
    table.verticalHeader()->setDefaultSectionSize(60);
    table.resize(400, 120);
    // Full blocks paint large areas of one flat colour, where thin letters would be mostly blended
    // edges. Eleven words of six blocks with ten spaces make 76 characters, too long for a
    // 300-pixel line at usual font sizes, so the wrap flag decides whether a second line appears.
    auto *item = new QTableWidgetItem(QStringLiteral("██████ ██████ ██████ ██████ ██████ ██████ "
                                                     "██████ ██████ ██████ ██████ ██████"));
    if (foreground)
        item->setForeground(*foreground);
    if (background)
        item->setBackground(*background);
    // The table owns the item from here on; the pointer stays good for visualItemRect() as long as
    // the table lives.
    table.setItem(0, 0, item);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));

    const QImage image = table.viewport()->grab().toImage();
    const QRect cell = table.visualItemRect(item);
    const QColor sheet_text(0xee, 0xf6, 0xff);
    const QColor sheet_background(0x0b, 0x16, 0x27);
    const QColor text_colour = foreground.value_or(sheet_text);

    const int text_pixels = count(image, cell, text_colour);
    QVERIFY2(text_pixels > 200, qPrintable(QString::number(text_pixels)));
    // With a colour of its own, even one pixel in the sheet's text colour would mean that the text
    // was also painted the sheet's way.
    if (foreground)
        QCOMPARE(count(image, cell, sheet_text), 0);
    // A wrapped text takes more than one line.
    int text_rows = 0;
    // Each pixel row with some text colour in it adds 1. One line of text covers no more rows than
    // the font's height, say 16, while a second line goes beyond it; the comparison with wrap
    // therefore also fails if unwrapped text breaks.
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        text_rows += count(image, QRect(cell.left(), y, cell.width(), 1), text_colour) > 0;
    QCOMPARE(text_rows > table.fontMetrics().height(), wrap);

    // One pixel inside the corner lies in the margin around the text, so it shows the cell's
    // background.
    const QColor corner = image.pixelColor(cell.topLeft() + QPoint(1, 1));
    QVERIFY2(close_to(corner, background.value_or(sheet_background)), qPrintable(corner.name()));
}

// Cyan or orange text is not readable on the selection's blue: a selected item is drawn in
// the selection's white on its blue, whatever its own colours.
void TestForegroundDelegate::a_selected_item_takes_the_selection_colours()
{
    QTableWidget table(1, 1);
    ThemeManager::apply(&table);
    table.setItemDelegate(new ForegroundDelegate(&table));
    table.horizontalHeader()->setDefaultSectionSize(300);
    table.resize(400, 120);
    auto *item = new QTableWidgetItem(QStringLiteral("██████ ██████ ██████"));
    item->setForeground(QColor(Qt::cyan));
    item->setBackground(QColor(Qt::darkBlue));
    table.setItem(0, 0, item);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    item->setSelected(true);

    // grab() paints the viewport anew, so the selection made just above is in the image without
    // waiting for a paint event.
    const QImage image = table.viewport()->grab().toImage();
    const QRect cell = table.visualItemRect(item);
    // The item's cyan must be gone altogether, while the selection's white and blue must each
    // cover a fair part of the cell.
    QCOMPARE(count(image, cell, Qt::cyan), 0);
    QVERIFY(count(image, cell, Qt::white) > 100);
    QVERIFY(count(image, cell, QColor(0x1f, 0x6f, 0xeb)) > 100);
}

QTEST_MAIN(TestForegroundDelegate)
#include "test_foreground_delegate.moc"
