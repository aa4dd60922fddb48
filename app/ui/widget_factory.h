#pragma once

#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QTableWidget;
class QTableWidgetItem;
class QTextEdit;
class QWidget;

// The small widgets every tab is built from.
namespace widgets {

// A table cell the user cannot edit.
QTableWidgetItem *read_only_item(const QString &text);
// Appends a row of read-only cells.
void append_row(QTableWidget *table, const QStringList &cells);
// A title in the theme's section style.
QLabel *section_title(const QString &text);

// The tooltip that shows `text` literally: Qt renders a tooltip as rich text when it looks
// like markup, so text from a page (or a "//host/share" image source in it) is escaped into
// rich text of its own. Empty for an empty text.
QString plain_tooltip(const QString &text);

// A line edit that keeps whole texts far longer than QLineEdit's default limit of 32,767
// characters (pasted URLs, addresses, subjects).
QLineEdit *long_line_edit(const QString &text = QString());

// An editable box with a vertical scroll bar always shown or as needed.
QTextEdit *text_box(int minimum_height, bool scroll_bar_always_on);
// A read-only report with its vertical scroll bar always shown.
QTextEdit *report_view(int minimum_height);
// An editable document output (letters, reports), both scroll bars as needed horizontally.
QTextEdit *output_box();
// A read-only history box.
QTextEdit *history_box(int minimum_height);

// `page` inside a scroll area, so that a tab never asks the window for more height than the
// screen has.
QWidget *scrollable(QWidget *page);

} // namespace widgets
