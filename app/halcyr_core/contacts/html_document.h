#pragma once

#include <QString>
#include <QStringList>

#include <utility>

// What the contact crawl reads from a page, parsed once with libxml2's lenient HTML parser:
// the href of every anchor and the text pieces, both in document order. Any input gives a
// document (an empty one at worst).
class HtmlDocument
{
public:
    // Initialises libxml2. Safe to call several times and from any thread; call it from
    // main() before worker threads start parsing.
    static void init_parser();

    explicit HtmlDocument(const QString &html);

    // The href values of the <a> elements that have one.
    const QStringList &hrefs() const & { return m_hrefs; }
    QStringList hrefs() && { return std::move(m_hrefs); }

    // The text nodes and CDATA sections, character references decoded, joined with one line
    // feed between consecutive pieces. White-space-only pieces count; the contents of
    // <script> and <style> and comments do not.
    QString text() const { return m_text_pieces.join(QLatin1Char('\n')); }

private:
    QStringList m_hrefs;
    QStringList m_text_pieces;
};
