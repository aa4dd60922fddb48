#include "contacts/html_document.h"

#include "text/format_characters.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QByteArray>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <optional>

namespace {

constexpr int PARSE_OPTIONS = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING
    | HTML_PARSE_NONET | HTML_PARSE_COMPACT;

bool is_named(const xmlNode *node, const char *name)
{
    return node->type == XML_ELEMENT_NODE && node->name
        && xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar *>(name)) == 0;
}

QString utf8_text(const xmlChar *text)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(text));
}

// The value of an attribute, or nothing when the element has none.
std::optional<QString> attribute(xmlNode *node, const char *name)
{
    xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
    if (!value)
        return std::nullopt;
    QString text = utf8_text(value);
    xmlFree(value);
    return text;
}

// The text nodes under `root`, joined with one line feed, as the document's text is.
QString node_text(xmlNode *root)
{
    QStringList pieces;
    xmlNode *node = root->children;
    while (node) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
            pieces.append(utf8_text(node->content));
        const bool descend = node->type == XML_ELEMENT_NODE && !is_named(node, "script")
            && !is_named(node, "style");
        if (descend && node->children) {
            node = node->children;
            continue;
        }
        while (node && node != root && !node->next)
            node = node->parent;
        node = node && node != root ? node->next : nullptr;
    }
    return pieces.join(QLatin1Char('\n'));
}

bool is_block(xmlNode *node)
{
    if (is_named(node, "form") || is_named(node, "dialog"))
        return true;
    const std::optional<QString> role = attribute(node, "role");
    return role
        && (role->compare(QLatin1String("dialog"), Qt::CaseInsensitive) == 0
            || role->compare(QLatin1String("alertdialog"), Qt::CaseInsensitive) == 0);
}

bool is_inside_block(xmlNode *node)
{
    for (xmlNode *parent = node->parent; parent; parent = parent->parent) {
        if (parent->type == XML_ELEMENT_NODE && is_block(parent))
            return true;
    }
    return false;
}

void note_block(xmlNode *node, PageStructure &structure)
{
    if (!is_block(node) || is_inside_block(node))
        return;
    QStringList marks;
    for (const char *name : {"action", "id", "class", "aria-label"}) {
        if (std::optional<QString> value = attribute(node, name))
            marks.append(*value);
    }
    structure.blocks.append({marks.join(QLatin1Char(' ')), node_text(node)});
}

void note_structure(xmlNode *node, PageStructure &structure)
{
    for (const char *name : {"id", "class"}) {
        if (std::optional<QString> value = attribute(node, name))
            structure.ids_and_classes.append(*value);
    }
    if (is_named(node, "a")) {
        ++structure.anchors;
    } else if (is_named(node, "noscript")) {
        ++structure.noscripts;
    } else if (is_named(node, "form")) {
        if (std::optional<QString> action = attribute(node, "action"))
            structure.form_actions.append(*action);
    } else if (is_named(node, "script")) {
        std::optional<QString> source = attribute(node, "src");
        if (!source) {
            xmlChar *text = xmlNodeGetContent(node);
            source = utf8_text(text);
            xmlFree(text);
        }
        structure.scripts.append(*source);
    } else if (is_named(node, "input")) {
        const std::optional<QString> type = attribute(node, "type");
        if (type && type->trimmed().compare(QLatin1String("password"), Qt::CaseInsensitive) == 0)
            ++structure.password_fields;
    } else if (is_named(node, "h1") && structure.main_heading.isEmpty()) {
        structure.main_heading = node_text(node).simplified();
    }
    note_block(node, structure);
}

bool is_attribute(const xmlAttr *attribute, const char *name)
{
    return xmlStrcasecmp(attribute->name, reinterpret_cast<const xmlChar *>(name)) == 0;
}

bool starts_with(const QString &text, QLatin1String prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

// The values of the element's attributes that show or carry data, in attribute order.
void note_data_values(xmlDoc *document, xmlNode *node, QStringList &values)
{
    const bool link = is_named(node, "a") || is_named(node, "area");
    const bool meta = is_named(node, "meta");
    for (xmlAttr *attribute = node->properties; attribute; attribute = attribute->next) {
        const bool href = link && is_attribute(attribute, "href");
        if (!href && !is_attribute(attribute, "value") && !is_attribute(attribute, "title")
            && !is_attribute(attribute, "alt") && !(meta && is_attribute(attribute, "content")))
            continue;
        xmlChar *raw = xmlNodeListGetString(document, attribute->children, 1);
        QString value = utf8_text(raw);
        xmlFree(raw);
        if (href) {
            if (!starts_with(value, QLatin1String("mailto:"))
                && !starts_with(value, QLatin1String("tel:")))
                continue;
            value = QUrl::fromPercentEncoding(value.toUtf8());
        }
        if (!value.isEmpty())
            values.append(value);
    }
}

QString simplified_pieces(const QStringList &pieces, qsizetype from, qsizetype to)
{
    return pieces.mid(from, to - from).join(QLatin1Char(' ')).simplified();
}

struct DocumentDeleter
{
    void operator()(xmlDoc *document) const { xmlFreeDoc(document); }
};

} // namespace

void HtmlDocument::init_parser()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

HtmlDocument::HtmlDocument(const QString &html, bool with_structure)
{
    init_parser();
    // libxml2 stops reading at a NUL character.
    QByteArray utf8 = QString(html).replace(QChar(0), QChar::ReplacementCharacter).toUtf8();
    if (utf8.size() > INT_MAX)
        utf8.truncate(INT_MAX);
    const std::unique_ptr<xmlDoc, DocumentDeleter> document(htmlReadMemory(
        utf8.constData(), static_cast<int>(utf8.size()), nullptr, "UTF-8", PARSE_OPTIONS));
    if (!document)
        return;

    // Iterative pre-order walk: real pages can nest deeper than a recursion should go.
    xmlNode *node = document->children;
    // The anchors entered and not yet left, when anchors are kept.
    QList<std::pair<xmlNode *, qsizetype>> open_anchors;
    const auto leave = [&](xmlNode *left) {
        if (!open_anchors.isEmpty() && open_anchors.last().first == left) {
            m_anchor_pieces[open_anchors.last().second].second = m_text_pieces.size();
            open_anchors.removeLast();
        }
    };
    while (node) {
        bool descend = true;
        if (with_structure && node->type == XML_ELEMENT_NODE)
            note_structure(node, m_structure);
        if (node->type == XML_ELEMENT_NODE && node->properties)
            note_data_values(document.get(), node, m_content_pieces);
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            m_text_pieces.append(utf8_text(node->content));
            m_content_pieces.append(m_text_pieces.constLast());
        } else if (is_named(node, "a")) {
            if (xmlAttr *href = xmlHasProp(node, reinterpret_cast<const xmlChar *>("href"))) {
                xmlChar *value = xmlNodeListGetString(document.get(), href->children, 1);
                m_hrefs.append(utf8_text(value));
                xmlFree(value);
                if (with_structure) {
                    open_anchors.append({node, m_anchor_pieces.size()});
                    m_anchor_pieces.append({m_text_pieces.size(), m_text_pieces.size()});
                }
            }
        } else if (node->type == XML_DTD_NODE || node->type == XML_ENTITY_REF_NODE
                   || is_named(node, "script") || is_named(node, "style")) {
            descend = false;
        }

        if (descend && node->children) {
            node = node->children;
            continue;
        }
        leave(node);
        while (node && !node->next) {
            node = node->parent;
            if (node == reinterpret_cast<xmlNode *>(document.get()))
                node = nullptr;
            else if (node)
                leave(node);
        }
        if (node)
            node = node->next;
    }
}

QString HtmlDocument::content() const
{
    return without_format_characters(m_content_pieces.join(QLatin1Char('\n')));
}

qsizetype HtmlDocument::text_length() const
{
    const QString shown = without_format_characters(text());
    return std::count_if(shown.cbegin(), shown.cend(), [](QChar c) { return !c.isSpace(); });
}

QList<PageAnchor> HtmlDocument::anchors() const
{
    QList<PageAnchor> anchors;
    for (qsizetype i = 0; i < m_anchor_pieces.size(); ++i) {
        const auto [from, to] = m_anchor_pieces[i];
        const qsizetype next
            = i + 1 < m_anchor_pieces.size() ? m_anchor_pieces[i + 1].first : m_text_pieces.size();
        anchors.append({m_hrefs[i], simplified_pieces(m_text_pieces, from, to),
                        simplified_pieces(m_text_pieces, to, std::max(to, next))});
    }
    return anchors;
}
