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

} // namespace

class TestThemeManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void selectors_in_order();
    void declarations_data();
    void declarations();
    void applied_to_the_window_tree();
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
        "QLineEdit, QTextEdit, QComboBox",
        "QPushButton",
        "QPushButton:hover",
        "QPushButton:disabled",
        "QCheckBox",
        "QTableWidget",
        "QTableWidget::item",
        "QTableWidget::item:alternate",
        "QTableWidget::item:selected",
        "QHeaderView::section",
        "QTabWidget::pane",
        "QTabBar::tab",
        "QTabBar::tab:selected",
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
    QTest::newRow("QLineEdit, QTextEdit, QComboBox")
        << "background-color: #0d1b2e; color: #ffffff; border: 1px solid #2f80ed;"
           "border-radius: 10px; padding: 9px; font-size: 14px;";
    QTest::newRow("QPushButton")
        << "background-color: #1f6feb; color: white; border: none; border-radius: 10px;"
           "padding: 10px 14px; font-weight: bold;";
    QTest::newRow("QPushButton:hover") << "background-color: #64b5ff; color: #06101d;";
    QTest::newRow("QPushButton:disabled") << "background-color: #25344a; color: #8da9c4;";
    QTest::newRow("QCheckBox") << "color: #eef6ff; font-weight: bold;";
    QTest::newRow("QTableWidget")
        << "background-color: #0b1627; color: #eef6ff; gridline-color: #203755;"
           "selection-background-color: #2f80ed; selection-color: white;"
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
        << "background: #1f6feb; color: white; font-weight: bold;";
    QTest::newRow("QProgressBar") << "background-color: #0d1b2e; border: 1px solid #2f80ed; "
                                     "border-radius: 6px; height: 10px;";
    QTest::newRow("QProgressBar::chunk") << "background-color: #64b5ff; border-radius: 6px;";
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

QTEST_MAIN(TestThemeManager)
#include "test_theme_manager.moc"
