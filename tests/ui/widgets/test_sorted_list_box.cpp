/*
 * Checks that a SortedListBox leaves its QTextEdit holding exactly the given items joined by the
 * separator, whatever the box held before. Short lists are compared as soon as show() returns. A
 * list longer than FILL_CHUNK is only partly written by then, so its test lets the event loop run
 * until filling() is false, and shows another list in between.
 */
#include "ui/widgets/sorted_list_box.h"

#include <QTextEdit>
#include <QtTest>

class TestSortedListBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shows_exactly_the_list_data();
    void shows_exactly_the_list();
    void user_edits_are_replaced();
    void a_long_list_is_written_over_several_turns_data();
    void a_long_list_is_written_over_several_turns();
};

void TestSortedListBox::shows_exactly_the_list_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");

    const QStringList bdf = {"b", "d", "f"};
    // Every case runs with both separators, and kind keeps the row names distinct.
    for (const QString &separator : {QStringLiteral("\n"), QStringLiteral("\n\n")}) {
        const QByteArray kind = separator.size() == 1 ? "lines" : "paragraphs";
        QTest::newRow(kind + ": first fill") << separator << QStringList {} << bdf;
        // In the "new" rows the old items all stay, in the same order, so insertions alone lead to
        // the result. In "one removed", "reordered" and "emptied" they cannot: some old text has
        // to go or move.
        QTest::newRow(kind + ": new first") << separator << bdf << QStringList {"a", "b", "d", "f"};
        QTest::newRow(kind + ": new middle")
            << separator << bdf << QStringList {"b", "c", "d", "f"};
        QTest::newRow(kind + ": new last") << separator << bdf << QStringList {"b", "d", "f", "g"};
        QTest::newRow(kind + ": new everywhere")
            << separator << bdf << QStringList {"a", "b", "c", "d", "e", "f", "g", "h"};
        QTest::newRow(kind + ": unchanged") << separator << bdf << bdf;
        QTest::newRow(kind + ": one removed") << separator << bdf << QStringList {"b", "f"};
        QTest::newRow(kind + ": reordered") << separator << bdf << QStringList {"f", "d", "b"};
        QTest::newRow(kind + ": emptied") << separator << bdf << QStringList {};
        // An item may itself contain the "\n" that separates items in the first round, so items
        // and lines of the box do not match one to one.
        QTest::newRow(kind + ": multi-line items")
            << separator << QStringList {"1 rue A\n75001 Paris"}
            << QStringList {"0 rue Z", "1 rue A\n75001 Paris", "2 rue B"};
    }
}

void TestSortedListBox::shows_exactly_the_list()
{
    QFETCH(QString, separator);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QTextEdit box;
    SortedListBox view(&box, separator);
    view.show(before);
    QCOMPARE(box.toPlainText(), before.join(separator));
    view.show(after);
    QCOMPARE(box.toPlainText(), after.join(separator));
    // A third list checks the state the second left behind. After "emptied" it is just "zz", which
    // must appear without a separator in front.
    view.show(after + QStringList {"zz"});
    QCOMPARE(box.toPlainText(), (after + QStringList {"zz"}).join(separator));
}

void TestSortedListBox::user_edits_are_replaced()
{
    QTextEdit box;
    SortedListBox view(&box, QStringLiteral("\n"));
    view.show({"a", "c"});
    // A new cursor stands at the start of the document, so the box now reads "typed by the user
    // a", then "c". Inserting only "b" would leave the typed words in place.
    QTextCursor cursor(box.document());
    cursor.insertText(QStringLiteral("typed by the user "));
    view.show({"a", "b", "c"});
    QCOMPARE(box.toPlainText(), QStringLiteral("a\nb\nc"));
}

namespace {

// Six digits with leading zeros make text order follow number order: "b 000002" sorts before "b
// 000010".
QStringList numbered(qsizetype count, const QString &prefix)
{
    QStringList items;
    for (qsizetype i = 0; i < count; ++i)
        items.append(QStringLiteral("%1 %2").arg(prefix).arg(i, 6, 10, QLatin1Char('0')));
    return items;
}

} // namespace

void TestSortedListBox::a_long_list_is_written_over_several_turns_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("meanwhile");

    // Two and a half chunks: the first write leaves more than one chunk still to come. With a
    // chunk of 100 this would be 250 items, 150 of them pending.
    const qsizetype size = 2 * SortedListBox::FILL_CHUNK + SortedListBox::FILL_CHUNK / 2;
    const QStringList first = numbered(size, QStringLiteral("b"));
    QTest::newRow("nothing else shown") << QStringLiteral("\n") << first;
    // "a" sorts before every "b" item, so the new item belongs in front of text that is already
    // written.
    QTest::newRow("grown meanwhile")
        << QStringLiteral("\n") << QStringList {QStringLiteral("a")} + first;
    QTest::newRow("short list meanwhile") << QStringLiteral("\n") << QStringList {"x", "y"};
    QTest::newRow("other long list meanwhile")
        << QStringLiteral("\n\n") << numbered(size, QStringLiteral("c"));
}

void TestSortedListBox::a_long_list_is_written_over_several_turns()
{
    QFETCH(QString, separator);
    QFETCH(QStringList, meanwhile);
    QTextEdit box;
    SortedListBox view(&box, separator);
    view.show({"old"});
    const QStringList first
        = numbered(2 * SortedListBox::FILL_CHUNK + SortedListBox::FILL_CHUNK / 2, "b");
    view.show(first);
    // One chunk is written at once, the rest on later turns.
    QVERIFY(view.filling());
    QCOMPARE(box.toPlainText(), first.mid(0, SortedListBox::FILL_CHUNK).join(separator));
    // Shown while the first list is still being written; what remained of that list must not turn
    // up in the box afterwards.
    view.show(meanwhile);
    // QTRY_VERIFY runs the event loop, which the later chunks need in order to be written.
    QTRY_VERIFY(!view.filling());
    QCOMPARE(box.toPlainText(), meanwhile.join(separator));
    // Once over, a grown list is inserted again, at once.
    view.show(meanwhile + QStringList {"zz"});
    // No event loop turn has passed since show(), so the insertion was done inside the call.
    QVERIFY(!view.filling());
    QCOMPARE(box.toPlainText(), (meanwhile + QStringList {"zz"}).join(separator));
}

QTEST_MAIN(TestSortedListBox)
#include "test_sorted_list_box.moc"
