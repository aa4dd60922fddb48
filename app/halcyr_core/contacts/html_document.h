#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// The parts of a page that tell a result page apart from an anti-robot check, a consent
// wall or a shell whose results load through JavaScript.
struct PageStructure
{
    QStringList ids_and_classes; // every id and class attribute value, in document order
    QStringList form_actions; // the action attribute of every <form> that has one
    QStringList scripts; // for every <script>: its src attribute, or else its text
    int anchors = 0; // <a> elements, with or without href
    int noscripts = 0; // <noscript> elements
    int password_fields = 0; // <input type="password"> elements
    QString main_heading; // the text of the first <h1>, empty when there is none

    // A <form>, a <dialog> or an element whose role is "dialog" or "alertdialog", not inside
    // another one.
    struct Block
    {
        QString marks; // its action, id, class and aria-label, joined by spaces
        QString text; // its text
    };
    QList<Block> blocks;
};

// An anchor with an href as a result page shows it: the text inside it, and the text that
// follows it up to the next anchor with an href (where engines put a result's extract).
struct PageAnchor
{
    QString href;
    QString text; // white space simplified
    QString text_after; // white space simplified
};

// What the contact crawl reads from a page, parsed once with libxml2's lenient HTML parser:
// the href of every anchor and the text pieces, both in document order, what the page shows
// or carries as data (its content, matched against a search term), and on request the
// page's structure. Any input gives a document (an empty one at worst).
class HtmlDocument
{
public:
    // Initialises libxml2. Safe to call several times and from any thread; call it from
    // main() before worker threads start parsing.
    static void init_parser();

    explicit HtmlDocument(const QString &html, bool with_structure = false);

    // The href values of the <a> elements that have one.
    const QStringList &hrefs() const & { return m_hrefs; }
    QStringList hrefs() && { return std::move(m_hrefs); }

    // The text nodes and CDATA sections, character references decoded, joined with one line
    // feed between consecutive pieces. White-space-only pieces count; the contents of
    // <script> and <style> and comments do not.
    QString text() const { return m_text_pieces.join(QLatin1Char('\n')); }
    // The text pieces and, before the pieces of their element, the attribute values that
    // show or carry data: the href of mailto: and tel: links (percent-encoding decoded),
    // every value, title and alt, the content of <meta>; joined with one line feed, format
    // characters (soft hyphens, zero-width spaces...) removed. A writing invisible to the
    // reader is the same writing here.
    QString content() const;
    // The characters of the text that are neither white space nor format characters: how
    // much the page says, compared between two reads of it.
    qsizetype text_length() const;

    // Empty unless the document was built `with_structure`.
    const PageStructure &structure() const { return m_structure; }
    // The anchors that have an href, in document order; empty unless the document was built
    // `with_structure`.
    QList<PageAnchor> anchors() const;

private:
    QStringList m_hrefs;
    QStringList m_text_pieces;
    QStringList m_content_pieces;
    PageStructure m_structure;
    // For each href: the text pieces its anchor starts and ends at (with structure only).
    QList<std::pair<qsizetype, qsizetype>> m_anchor_pieces;
};
