// The anchor walk, the text extraction, the content and the page structure of libxml2's
// lenient HTML parser, on any page; the same walk without structure gives the same anchors
// and text.
#include "contacts/html_document.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    HtmlDocument::init_parser();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString html = fuzz_text(data, size);
    const HtmlDocument document(html, true);
    const QString text = document.text();
    const HtmlDocument plain(html);
    FUZZ_CHECK(plain.hrefs() == document.hrefs() && plain.text() == text, html.left(200));
    const PageStructure &structure = document.structure();
    FUZZ_CHECK(structure.anchors >= document.hrefs().size(), QString::number(structure.anchors));
    qsizetype href_chars = 0;
    for (const QString &href : document.hrefs())
        href_chars += href.size();
    // Nothing the parser gives back outgrows the page by more than its entity expansion.
    FUZZ_CHECK(href_chars + text.size() <= 64 * (html.size() + 1),
               QString::number(href_chars + text.size()));
    // The content holds the text and some attribute values, each once, less the format
    // characters; the shown length counts characters of the text.
    const QString content = document.content();
    FUZZ_CHECK(content.size() <= 64 * (html.size() + 1), QString::number(content.size()));
    FUZZ_CHECK(document.text_length() <= text.size(), QString::number(document.text_length()));
    return 0;
}
