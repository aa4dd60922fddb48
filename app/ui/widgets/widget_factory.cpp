#include "ui/widgets/widget_factory.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace widgets {

namespace {

// A plain-text box that deletes itself once closed.
QMessageBox *plain_box(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                       const QString &text)
{
    auto *box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

} // namespace

QTableWidgetItem *read_only_item(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

void append_row(QTableWidget *table, const QStringList &cells)
{
    const int row = table->rowCount();
    table->insertRow(row);
    for (int column = 0; column < cells.size(); ++column)
        table->setItem(row, column, read_only_item(cells.at(column)));
}

QString plain_tooltip(const QString &text)
{
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QLineEdit *long_line_edit(const QString &text)
{
    constexpr int LONG_LINE_MAX_LENGTH = 1'000'000;
    auto *edit = new QLineEdit;
    edit->setMaxLength(LONG_LINE_MAX_LENGTH);
    edit->setText(text);
    return edit;
}

QLabel *section_title(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("SectionTitle"));
    return label;
}

QTextEdit *text_box(int minimum_height, bool scroll_bar_always_on)
{
    auto *box = new QTextEdit;
    box->setMinimumHeight(minimum_height);
    box->setVerticalScrollBarPolicy(scroll_bar_always_on ? Qt::ScrollBarAlwaysOn
                                                         : Qt::ScrollBarAsNeeded);
    return box;
}

QTextEdit *report_view(int minimum_height)
{
    auto *view = new QTextEdit;
    view->setReadOnly(true);
    view->setMinimumHeight(minimum_height);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return view;
}

QTextEdit *output_box()
{
    auto *box = new QTextEdit;
    box->setMinimumHeight(300);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return box;
}

QTextEdit *history_box(int minimum_height)
{
    auto *box = new QTextEdit;
    box->setReadOnly(true);
    box->setMinimumHeight(minimum_height);
    return box;
}

QTableWidget *memory_table(const QStringList &headers)
{
    auto *table = new QTableWidget(0, static_cast<int>(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return table;
}

void fit_table(QTableWidget *table, int rows)
{
    table->ensurePolished();
    QHeaderView *header = table->horizontalHeader();
    header->ensurePolished();
    for (int column = 0; column < table->columnCount(); ++column) {
        const QHeaderView::ResizeMode mode = header->sectionResizeMode(column);
        if (mode == QHeaderView::Interactive || mode == QHeaderView::Fixed)
            header->resizeSection(
                column, std::max(header->sectionSize(column), header->sectionSizeHint(column)));
    }
    // A horizontal scroll bar that may appear covers the last row.
    const int scroll_bar = table->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
        ? 0
        : table->horizontalScrollBar()->sizeHint().height();
    table->setMinimumHeight(header->sizeHint().height()
                            + rows * table->verticalHeader()->defaultSectionSize()
                            + 2 * table->frameWidth() + scroll_bar);
}

QVBoxLayout *memory_page(QWidget *page, const QString &title, const QString &button_text,
                         const QString &button_tooltip, const std::function<void()> &refresh,
                         QTableWidget *table, const QString &caption, QTextEdit *box)
{
    auto *layout = new QVBoxLayout(page);
    auto *button = new QPushButton(button_text);
    button->setToolTip(button_tooltip);
    QObject::connect(button, &QPushButton::clicked, page, refresh);
    layout->addWidget(section_title(title));
    layout->addWidget(button);
    layout->addWidget(table, 1);
    layout->addWidget(new QLabel(caption));
    layout->addWidget(box);
    return layout;
}

void message_box(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void export_box(QWidget *parent, const QString &title, const QStringList &paths)
{
    QStringList shown;
    for (const QString &path : paths)
        shown.append(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    QMessageBox *box
        = plain_box(parent, QMessageBox::Information, title, shown.join(QLatin1Char('\n')));
    QPushButton *open_folder
        = box->addButton(QStringLiteral("📂 Ouvrir le dossier"), QMessageBox::ActionRole);
    box->setDefaultButton(QMessageBox::Ok);
    const QString folder = QFileInfo(paths.first()).absolutePath();
    // The box closes itself on any of its buttons; its parent stays to report a failure.
    QObject::connect(open_folder, &QPushButton::clicked, box, [parent, folder] {
        if (QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
            return;
        plain_box(parent, QMessageBox::Warning, QStringLiteral("Ouverture impossible"),
                  QStringLiteral("Le dossier n'a pas pu être ouvert : %1")
                      .arg(QDir::toNativeSeparators(folder)))
            ->open();
    });
    box->open();
}

QMessageBox *ask(QWidget *parent, const QString &title, const QString &question,
                 std::function<void()> on_yes, std::function<void()> on_no)
{
    auto *box
        = new QMessageBox(QMessageBox::Question, title, question, QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *yes = box->addButton(QStringLiteral("Oui"), QMessageBox::YesRole);
    QPushButton *no = box->addButton(QStringLiteral("Non"), QMessageBox::NoRole);
    box->setDefaultButton(no);
    box->setEscapeButton(no);
    QObject::connect(
        box, &QMessageBox::buttonClicked, box,
        [yes, on_yes = std::move(on_yes), on_no = std::move(on_no)](QAbstractButton *clicked) {
            if (clicked == yes)
                on_yes();
            else if (on_no)
                on_no();
        });
    box->open();
    return box;
}

void bring_into_view(QWidget *widget)
{
    for (QWidget *outer = widget->parentWidget(); outer; outer = outer->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(outer);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(widget))
            continue;
        // The page is laid out again first: what was just filled may have grown.
        if (QLayout *layout = area->widget()->layout())
            layout->activate();
        const QRect shown = widget->rect().translated(widget->mapTo(area->widget(), QPoint()));
        const int margin = 12;
        QScrollBar *bar = area->verticalScrollBar();
        const int height = area->viewport()->height();
        if (shown.top() < bar->value() || shown.height() + 2 * margin > height)
            bar->setValue(shown.top() - margin);
        else if (shown.bottom() > bar->value() + height)
            bar->setValue(shown.bottom() + margin - height);
        return;
    }
}

namespace {

// A tab's scroll area. While the page is taller (or wider) than the area, the page scrolls on
// that axis and the boxes and tables inside it hide their own bar on it, so that no axis
// shows two bars side by side; their content still scrolls with the wheel and the keys. Once
// the page fits, they show their bars as they asked.
class PageScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        share_axes();
    }

private:
    static constexpr const char *OWN_VERTICAL = "page_own_vertical_policy";
    static constexpr const char *OWN_HORIZONTAL = "page_own_horizontal_policy";

    void share_axes()
    {
        QWidget *page = widget();
        if (!page)
            return;
        const QSize needed = page->minimumSizeHint().expandedTo(page->minimumSize());
        const bool page_scrolls_down = needed.height() > height();
        const bool page_scrolls_across = needed.width() > width();
        for (QAbstractScrollArea *inner : page->findChildren<QAbstractScrollArea *>()) {
            // A combo box's list pops up in a window of its own.
            if (inner->window() != window())
                continue;
            if (!inner->property(OWN_VERTICAL).isValid()) {
                inner->setProperty(OWN_VERTICAL, int(inner->verticalScrollBarPolicy()));
                inner->setProperty(OWN_HORIZONTAL, int(inner->horizontalScrollBarPolicy()));
            }
            inner->setVerticalScrollBarPolicy(
                page_scrolls_down ? Qt::ScrollBarAlwaysOff
                                  : Qt::ScrollBarPolicy(inner->property(OWN_VERTICAL).toInt()));
            inner->setHorizontalScrollBarPolicy(
                page_scrolls_across ? Qt::ScrollBarAlwaysOff
                                    : Qt::ScrollBarPolicy(inner->property(OWN_HORIZONTAL).toInt()));
        }
    }
};

} // namespace

QWidget *scrollable(QWidget *page)
{
    auto *area = new PageScrollArea;
    area->setWidget(page);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

} // namespace widgets
