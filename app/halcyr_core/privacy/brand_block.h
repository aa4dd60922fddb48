#pragma once

#include "config.h"

#include <QString>

// The publisher's block that closes every letter and report: "---" and the three brand
// lines, each followed by a line break.
inline QString brand_block()
{
    return QStringLiteral("---\n") + BRAND_NAME + u'\n' + BRAND_SLOGAN + u'\n' + BRAND_SITE + u'\n';
}
