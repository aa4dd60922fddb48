#include "support/wcag_contrast.h"
#include "theme/theme_manager.h"

#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QtTest>

namespace {

struct Block
{
    QString selector;
    QStringList declarations;
};

// Splits the style sheet into its rule blocks; anything outside a block is returned
// in `stray` so that a malformed sheet cannot pass unnoticed.
QList<Block> parse_blocks(const QString &style, QString *stray)
{
    static const QRegularExpression block(QStringLiteral("([^{}]*)\\{([^{}]*)\\}"));
    QList<Block> blocks;
    qsizetype end = 0;
    for (const QRegularExpressionMatch &match : block.globalMatch(style)) {
        stray->append(style.mid(end, match.capturedStart() - end));
        end = match.capturedEnd();
        QStringList declarations;
        for (const QString &declaration : match.captured(2).split(QLatin1Char(';'))) {
            if (!declaration.trimmed().isEmpty())
                declarations.append(declaration.simplified());
        }
        blocks.append({match.captured(1).simplified(), declarations});
    }
    stray->append(style.mid(end));
    return blocks;
}

QStringList split_declarations(const QString &text)
{
    QStringList declarations;
    for (const QString &declaration : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        declarations.append(declaration.simplified());
    return declarations;
}

// The colour `property` of `selector` in the style sheet: the first colour of the declaration
// (a border's colour among its width and style). Invalid when there is none.
QColor sheet_colour(const QString &selector, const QString &property)
{
    static const QRegularExpression colour(QStringLiteral("#[0-9a-fA-F]{6}|\\bwhite\\b"));
    QString stray;
    for (const Block &block : parse_blocks(ThemeManager::STYLE, &stray)) {
        if (block.selector != selector)
            continue;
        for (const QString &declaration : block.declarations) {
            const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
            if (declaration.left(colon).trimmed() != property)
                continue;
            const QRegularExpressionMatch match = colour.match(declaration, colon);
            if (match.hasMatch())
                return QColor(match.captured());
        }
    }
    return {};
}

struct SheetColour
{
    QString selector;
    QString property;
};

} // namespace

Q_DECLARE_METATYPE(SheetColour)

class TestThemeManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void selectors_in_order();
    void declarations_data();
    void declarations();
    void applied_to_the_window_tree();
    void colour_pairs_are_readable_data();
    void colour_pairs_are_readable();
    void warning_colour_is_readable_data();
    void warning_colour_is_readable();
    void contrast_formula();
};

void TestThemeManager::selectors_in_order()
{
    QString stray;
    QStringList selectors;
    for (const Block &block : parse_blocks(ThemeManager::STYLE, &stray))
        selectors.append(block.selector);

    QVERIFY2(stray.trimmed().isEmpty(), qPrintable(stray));
    const QStringList expected = {
        "QMainWindow, QWidget",
        "QLabel#MainTitle",
        "QLabel#MainSub",
        "QLabel#HalcyrMark",
        "QLabel#HalcyrSlogan",
        "QLabel#SectionTitle",
        "QLineEdit, QTextEdit, QPlainTextEdit, QComboBox",
        "QPushButton",
        "QPushButton:hover",
        "QPushButton:pressed",
        "QPushButton[dark_icon=\"true\"]",
        "QPushButton[dark_icon=\"true\"]:hover",
        "QPushButton:disabled",
        "QCheckBox",
        "QCheckBox::indicator",
        "QCheckBox::indicator:checked",
        "QTableWidget",
        "QTableWidget::item",
        "QTableWidget::item:alternate",
        "QTableWidget::item:selected",
        "QHeaderView::section",
        "QTabWidget::pane",
        "QTabBar::tab",
        "QTabBar::tab:selected",
        "QTabBar::tear",
        "QTabBar QToolButton",
        "QScrollBar:vertical",
        "QScrollBar:horizontal",
        "QScrollBar::handle:vertical",
        "QScrollBar::handle:horizontal",
        "QScrollBar::handle:hover",
        "QScrollBar::add-line, QScrollBar::sub-line",
        "QScrollBar::add-page, QScrollBar::sub-page",
        "QProgressBar",
        "QProgressBar::chunk",
        "QStatusBar",
    };
    QCOMPARE(selectors, expected);
}

void TestThemeManager::declarations_data()
{
    QTest::addColumn<QString>("declarations");

    QTest::newRow("QMainWindow, QWidget")
        << "background-color: #06101d; color: #eef6ff; font-family: Segoe UI;";
    QTest::newRow("QLabel#MainTitle")
        << "font-size: 42px; font-weight: 900; color: #8ed6ff; padding: 0;";
    QTest::newRow("QLabel#MainSub") << "font-size: 13px; color: #b9d7ff;";
    QTest::newRow("QLabel#HalcyrMark") << "font-size: 17px; color: #d6b35a; font-weight: 900;";
    QTest::newRow("QLabel#HalcyrSlogan") << "font-size: 11px; color: #efe2aa;";
    QTest::newRow("QLabel#SectionTitle") << "font-size: 18px; font-weight: bold; color: #8ed6ff;";
    QTest::newRow("QLineEdit, QTextEdit, QPlainTextEdit, QComboBox")
        << "background-color: #0d1b2e; color: #ffffff; border: 1px solid #2f80ed;"
           "border-radius: 10px; padding: 9px; font-size: 14px;";
    QTest::newRow("QPushButton")
        << "background-color: #0d1b2e; color: #eef6ff; border: 2px solid #2f80ed;"
           "border-radius: 10px; padding: 8px 12px; font-weight: bold;";
    QTest::newRow("QPushButton:hover") << "border-color: #8ed6ff; color: #ffffff;";
    QTest::newRow("QPushButton:pressed") << "border-color: #ffffff;";
    QTest::newRow("QPushButton[dark_icon=\"true\"]")
        << "background-color: #ffffff; color: #0b1f3a; border-color: #8ed6ff;";
    QTest::newRow("QPushButton[dark_icon=\"true\"]:hover")
        << "border-color: #2f80ed; color: #0b1f3a;";
    QTest::newRow("QPushButton:disabled")
        << "background-color: #25344a; color: #8da9c4; border-color: #25344a;";
    QTest::newRow("QCheckBox") << "color: #eef6ff; font-weight: bold;";
    QTest::newRow("QCheckBox::indicator")
        << "width: 14px; height: 14px; border: 2px solid #8ed6ff; border-radius: 4px;"
           "background-color: #0d1b2e;";
    QTest::newRow("QCheckBox::indicator:checked")
        << "background-color: #8ed6ff; border-color: #ffffff;";
    QTest::newRow("QTableWidget")
        << "background-color: #0b1627; color: #eef6ff; gridline-color: #203755;"
           "selection-background-color: #1f6feb; selection-color: white;"
           "border: 1px solid #1f6feb; border-radius: 8px;";
    QTest::newRow("QTableWidget::item")
        << "background-color: #0b1627; color: #eef6ff; padding: 6px;";
    QTest::newRow("QTableWidget::item:alternate") << "background-color: #10233d; color: #eef6ff;";
    QTest::newRow("QTableWidget::item:selected") << "background-color: #1f6feb; color: #ffffff;";
    QTest::newRow("QHeaderView::section")
        << "background-color: #10233d; color: #8ed6ff; padding: 8px; border: 0; font-weight: bold;";
    QTest::newRow("QTabWidget::pane") << "border: 1px solid #1f6feb; border-radius: 8px;";
    QTest::newRow("QTabBar::tab")
        << "background: #0d1b2e; color: #cfe8ff; padding: 10px 18px; border-top-left-radius: 8px;"
           "border-top-right-radius: 8px; margin-right: 2px;";
    QTest::newRow("QTabBar::tab:selected")
        << "background: #8ed6ff; color: #06101d; font-weight: bold;";
    QTest::newRow("QTabBar::tear") << "width: 0px; border: none; image: none;";
    QTest::newRow("QTabBar QToolButton")
        << "background-color: #0d1b2e; border: 1px solid #2f80ed; border-radius: 4px;";
    QTest::newRow("QScrollBar:vertical") << "background-color: #0b1627; width: 14px; margin: 0;";
    QTest::newRow("QScrollBar:horizontal") << "background-color: #0b1627; height: 14px; margin: 0;";
    QTest::newRow("QScrollBar::handle:vertical")
        << "background-color: #2f80ed; min-height: 32px; margin: 2px; border-radius: 5px;";
    QTest::newRow("QScrollBar::handle:horizontal")
        << "background-color: #2f80ed; min-width: 32px; margin: 2px; border-radius: 5px;";
    QTest::newRow("QScrollBar::handle:hover") << "background-color: #8ed6ff;";
    QTest::newRow("QScrollBar::add-line, QScrollBar::sub-line")
        << "width: 0; height: 0; border: none;";
    QTest::newRow("QScrollBar::add-page, QScrollBar::sub-page") << "background: none;";
    QTest::newRow("QProgressBar") << "background-color: #0d1b2e; color: #ffffff;"
                                     "border: 1px solid #2f80ed; border-radius: 6px; height: 10px;";
    QTest::newRow("QProgressBar::chunk") << "background-color: #1f6feb; border-radius: 6px;";
    QTest::newRow("QStatusBar") << "background-color: #04101f; color: #b9d7ff;";
}

void TestThemeManager::declarations()
{
    QFETCH(QString, declarations);

    QString stray;
    const QString selector = QString::fromUtf8(QTest::currentDataTag());
    for (const Block &block : parse_blocks(ThemeManager::STYLE, &stray)) {
        if (block.selector == selector) {
            QCOMPARE(block.declarations, split_declarations(declarations));
            return;
        }
    }
    QFAIL("selector missing");
}

void TestThemeManager::applied_to_the_window_tree()
{
    QMainWindow window;
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *title = new QLabel(QStringLiteral("Titre"));
    title->setObjectName(QStringLiteral("SectionTitle"));
    auto *plain = new QLabel(QStringLiteral("Texte"));
    auto *button = new QPushButton(QStringLiteral("Bouton"));
    button->setEnabled(false);
    layout->addWidget(title);
    layout->addWidget(plain);
    layout->addWidget(button);
    window.setCentralWidget(page);

    ThemeManager::apply(&window);
    QCOMPARE(window.styleSheet(), ThemeManager::STYLE);

    for (QWidget *widget : {static_cast<QWidget *>(page), static_cast<QWidget *>(title),
                            static_cast<QWidget *>(plain), static_cast<QWidget *>(button)})
        widget->ensurePolished();

    QCOMPARE(title->font().pixelSize(), 18);
    QVERIFY(title->font().bold());
    QCOMPARE(title->palette().color(title->foregroundRole()), QColor(QStringLiteral("#8ed6ff")));
    QCOMPARE(plain->palette().color(plain->foregroundRole()), QColor(QStringLiteral("#eef6ff")));
    QCOMPARE(button->palette().color(QPalette::Disabled, button->foregroundRole()),
             QColor(QStringLiteral("#8da9c4")));

    // The disabled background is painted by the style sheet, not kept in the palette: look
    // at the drawn button, near its top edge where neither text nor rounded corner reaches.
    button->resize(button->sizeHint());
    const QImage drawn = button->grab().toImage();
    QCOMPARE(drawn.pixelColor(drawn.width() / 2, 3), QColor(QStringLiteral("#25344a")));

    // The theme stays on the window: the application and other windows (the splash) keep
    // their own look.
    QVERIFY(qApp->styleSheet().isEmpty());
    QWidget other;
    QVERIFY(other.styleSheet().isEmpty());
    other.ensurePolished();
    QVERIFY(other.palette().color(QPalette::Window) != QColor(QStringLiteral("#06101d")));
}

void TestThemeManager::colour_pairs_are_readable_data()
{
    QTest::addColumn<SheetColour>("front");
    QTest::addColumn<SheetColour>("back");
    QTest::addColumn<double>("minimum");

    const QString window = QStringLiteral("QMainWindow, QWidget");
    const QString field = QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit, QComboBox");
    const QString background = QStringLiteral("background-color");
    const QString color = QStringLiteral("color");
    const auto pair = [&](const char *name, SheetColour front, SheetColour back,
                          double minimum = wcag::TEXT_MINIMUM) {
        QTest::newRow(name) << front << back << minimum;
    };
    pair("window text", {window, color}, {window, background});
    pair("main title", {"QLabel#MainTitle", color}, {window, background});
    pair("subtitle", {"QLabel#MainSub", color}, {window, background});
    pair("brand mark", {"QLabel#HalcyrMark", color}, {window, background});
    pair("slogan", {"QLabel#HalcyrSlogan", color}, {window, background});
    pair("section title", {"QLabel#SectionTitle", color}, {window, background});
    pair("field text", {field, color}, {field, background});
    pair("field border", {field, "border"}, {window, background}, wcag::GRAPHICS_MINIMUM);
    pair("button text", {"QPushButton", color}, {"QPushButton", background});
    pair("button text under the mouse", {"QPushButton:hover", color}, {"QPushButton", background});
    pair("button border", {"QPushButton", "border"}, {window, background}, wcag::GRAPHICS_MINIMUM);
    pair("button of a dark icon", {"QPushButton[dark_icon=\"true\"]", color},
         {"QPushButton[dark_icon=\"true\"]", background});
    pair("disabled button text", {"QPushButton:disabled", color},
         {"QPushButton:disabled", background});
    pair("check box text", {"QCheckBox", color}, {window, background});
    pair("unchecked box", {"QCheckBox::indicator", "border"}, {window, background},
         wcag::GRAPHICS_MINIMUM);
    pair("checked box against unchecked", {"QCheckBox::indicator:checked", background},
         {"QCheckBox::indicator", background}, wcag::GRAPHICS_MINIMUM);
    pair("table text", {"QTableWidget::item", color}, {"QTableWidget::item", background});
    pair("alternate row text", {"QTableWidget::item:alternate", color},
         {"QTableWidget::item:alternate", background});
    pair("selected row text", {"QTableWidget::item:selected", color},
         {"QTableWidget::item:selected", background});
    pair("selection", {"QTableWidget", "selection-color"},
         {"QTableWidget", "selection-background-color"});
    pair("header text", {"QHeaderView::section", color}, {"QHeaderView::section", background});
    pair("tab text", {"QTabBar::tab", color}, {"QTabBar::tab", "background"});
    pair("selected tab text", {"QTabBar::tab:selected", color},
         {"QTabBar::tab:selected", "background"});
    // The handle of a scroll bar shows on its groove, as a button's border does on the window.
    pair("scroll bar handle", {"QScrollBar::handle:vertical", background},
         {"QScrollBar:vertical", background}, wcag::GRAPHICS_MINIMUM);
    pair("scroll bar handle under the mouse", {"QScrollBar::handle:hover", background},
         {"QScrollBar:vertical", background}, wcag::GRAPHICS_MINIMUM);
    pair("progress text on the bar", {"QProgressBar", color}, {"QProgressBar", background});
    pair("progress text on the chunk", {"QProgressBar", color},
         {"QProgressBar::chunk", background});
    pair("status bar", {"QStatusBar", color}, {"QStatusBar", background});
}

void TestThemeManager::colour_pairs_are_readable()
{
    QFETCH(SheetColour, front);
    QFETCH(SheetColour, back);
    QFETCH(double, minimum);
    const QColor fore = sheet_colour(front.selector, front.property);
    const QColor rear = sheet_colour(back.selector, back.property);
    QVERIFY2(fore.isValid(), qPrintable(front.selector + QLatin1Char(' ') + front.property));
    QVERIFY2(rear.isValid(), qPrintable(back.selector + QLatin1Char(' ') + back.property));
    const double ratio = wcag::contrast(fore, rear);
    QVERIFY2(
        ratio >= minimum,
        qPrintable(
            QStringLiteral("%1 on %2: %3").arg(fore.name(), rear.name()).arg(ratio, 0, 'f', 2)));
}

void TestThemeManager::warning_colour_is_readable_data()
{
    QTest::addColumn<QString>("selector");
    QTest::newRow("on the window") << QStringLiteral("QMainWindow, QWidget");
    QTest::newRow("in a table") << QStringLiteral("QTableWidget::item");
    QTest::newRow("in an alternate row") << QStringLiteral("QTableWidget::item:alternate");
}

void TestThemeManager::warning_colour_is_readable()
{
    QFETCH(QString, selector);
    const QColor back = sheet_colour(selector, QStringLiteral("background-color"));
    QVERIFY(back.isValid());
    QVERIFY(wcag::contrast(QColor(ThemeManager::WARNING_COLOR), back) >= wcag::TEXT_MINIMUM);
}

// The formula itself, on the figures WCAG gives.
void TestThemeManager::contrast_formula()
{
    QCOMPARE(wcag::contrast(Qt::black, Qt::white), 21.0);
    QCOMPARE(wcag::contrast(Qt::white, Qt::white), 1.0);
    QVERIFY(std::abs(wcag::contrast(QColor(0x76, 0x76, 0x76), Qt::white) - 4.54) < 0.01);
}

QTEST_MAIN(TestThemeManager)
#include "test_theme_manager.moc"
