#include "theme/theme_manager.h"

#include <QObject>
#include <QVariant>

const QString ThemeManager::STYLE = QStringLiteral(R"(
QMainWindow, QWidget {
    background-color: #06101d;
    color: #eef6ff;
    font-family: Segoe UI;
}
QLabel#MainTitle {
    font-size: 42px;
    font-weight: 900;
    color: #8ed6ff;
    padding: 0;
}
QLabel#MainSub {
    font-size: 13px;
    color: #b9d7ff;
}
QLabel#HalcyrMark {
    font-size: 17px;
    color: #d6b35a;
    font-weight: 900;
}
QLabel#HalcyrSlogan {
    font-size: 11px;
    color: #efe2aa;
}
QLabel#SectionTitle {
    font-size: 18px;
    font-weight: bold;
    color: #8ed6ff;
}
QLineEdit, QTextEdit, QPlainTextEdit, QComboBox {
    background-color: #0d1b2e;
    color: #ffffff;
    border: 1px solid #2f80ed;
    border-radius: 10px;
    padding: 9px;
    font-size: 14px;
}
QPushButton {
    background-color: #0d1b2e;
    color: #eef6ff;
    border: 2px solid #2f80ed;
    border-radius: 10px;
    padding: 8px 12px;
    font-weight: bold;
}
QPushButton:hover {
    border-color: #8ed6ff;
    color: #ffffff;
}
QPushButton:pressed {
    border-color: #ffffff;
}
QPushButton[dark_icon="true"] {
    background-color: #ffffff;
    color: #0b1f3a;
    border-color: #8ed6ff;
}
QPushButton[dark_icon="true"]:hover {
    border-color: #2f80ed;
    color: #0b1f3a;
}
QPushButton:disabled {
    background-color: #25344a;
    color: #8da9c4;
    border-color: #25344a;
}
QCheckBox {
    color: #eef6ff;
    font-weight: bold;
}
QCheckBox::indicator {
    width: 14px;
    height: 14px;
    border: 2px solid #8ed6ff;
    border-radius: 4px;
    background-color: #0d1b2e;
}
QCheckBox::indicator:checked {
    background-color: #8ed6ff;
    border-color: #ffffff;
}
QTableWidget {
    background-color: #0b1627;
    color: #eef6ff;
    gridline-color: #203755;
    selection-background-color: #1f6feb;
    selection-color: white;
    border: 1px solid #1f6feb;
    border-radius: 8px;
}
QTableWidget::item {
    background-color: #0b1627;
    color: #eef6ff;
    padding: 6px;
}
QTableWidget::item:alternate {
    background-color: #10233d;
    color: #eef6ff;
}
QTableWidget::item:selected {
    background-color: #1f6feb;
    color: #ffffff;
}
QHeaderView::section {
    background-color: #10233d;
    color: #8ed6ff;
    padding: 8px;
    border: 0;
    font-weight: bold;
}
QTabWidget::pane {
    border: 1px solid #1f6feb;
    border-radius: 8px;
}
QTabBar::tab {
    background: #0d1b2e;
    color: #cfe8ff;
    padding: 10px 18px;
    border-top-left-radius: 8px;
    border-top-right-radius: 8px;
    margin-right: 2px;
}
QTabBar::tab:selected {
    background: #8ed6ff;
    color: #06101d;
    font-weight: bold;
}
QTabBar::tear {
    width: 0px;
    border: none;
    image: none;
}
QTabBar QToolButton {
    background-color: #0d1b2e;
    border: 1px solid #2f80ed;
    border-radius: 4px;
}
QScrollBar:vertical {
    background-color: #0b1627;
    width: 14px;
    margin: 0;
}
QScrollBar:horizontal {
    background-color: #0b1627;
    height: 14px;
    margin: 0;
}
QScrollBar::handle:vertical {
    background-color: #2f80ed;
    min-height: 32px;
    margin: 2px;
    border-radius: 5px;
}
QScrollBar::handle:horizontal {
    background-color: #2f80ed;
    min-width: 32px;
    margin: 2px;
    border-radius: 5px;
}
QScrollBar::handle:hover {
    background-color: #8ed6ff;
}
QScrollBar::add-line, QScrollBar::sub-line {
    width: 0;
    height: 0;
    border: none;
}
QScrollBar::add-page, QScrollBar::sub-page {
    background: none;
}
QProgressBar {
    background-color: #0d1b2e;
    color: #ffffff;
    border: 1px solid #2f80ed;
    border-radius: 6px;
    height: 10px;
}
QProgressBar::chunk {
    background-color: #1f6feb;
    border-radius: 6px;
}
QStatusBar {
    background-color: #04101f;
    color: #b9d7ff;
}
)");

void ThemeManager::apply(QObject *widget)
{
    widget->setProperty("styleSheet", STYLE);
}
