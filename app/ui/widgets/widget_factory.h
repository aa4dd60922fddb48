#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QTableWidget;
class QTableWidgetItem;
class QTextEdit;
class QVBoxLayout;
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

// Lays out `page` as a memory tab: its title, its refresh button, its table, then a caption
// and a box under it. Returns the page's layout.
QVBoxLayout *memory_page(QWidget *page, const QString &title, const QString &button_text,
                         const QString &button_tooltip, const std::function<void()> &refresh,
                         QTableWidget *table, const QString &caption, QTextEdit *box);
// Once the theme is applied (it sets the fonts and paddings): makes `table` at least `rows`
// rows high, and every column the user sizes at least as wide as its header's text.
void fit_table(QTableWidget *table, int rows);

// A table of a memory tab, with these column headers.
QTableWidget *memory_table(const QStringList &headers);

// Shows a modal message box, as QMessageBox's static functions do, with `text` shown as
// plain text: messages may quote what a page said, and markup in it is shown literally.
void message_box(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                 const QString &text);

// Opens, without waiting for it to close, the information box that tells what an export
// wrote: the whole path of each file, one a line, as plain text, and a button that opens
// the folder of the first one on the desktop. `paths` is never empty.
void export_box(QWidget *parent, const QString &title, const QStringList &paths);

// Asks `question` in a window-modal box with the buttons "Oui" and "Non", without waiting
// for the answer (no nested event loop): `on_yes` runs once "Oui" is chosen, `on_no` (if
// any) once "Non" is, or the box is closed. The box shows `question` as plain text and is
// deleted once answered.
QMessageBox *ask(QWidget *parent, const QString &title, const QString &question,
                 std::function<void()> on_yes, std::function<void()> on_no = {});

// Scrolls the scroll areas around `widget` until it shows, its top first when it is taller
// than they are.
void bring_into_view(QWidget *widget);

// `page` inside a scroll area, so that a tab never asks the window for more height than the
// screen has.
QWidget *scrollable(QWidget *page);

} // namespace widgets
