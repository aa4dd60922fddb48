#pragma once

#include <QString>

// The markup inside the first <title> element of an HTML page, as written (character
// references not decoded); empty when there is none. The caller decodes it as it decodes
// the page's text.
QString title_markup(const QString &html);
