#pragma once

#include <QString>

// The text without its format characters (Unicode category Cf): the bidirectional
// controls U+202A–U+202E and U+2066–U+2069, zero-width joiners and spaces, soft hyphens,
// tag characters... They change how a value reads on screen without being part of it.
QString without_format_characters(const QString &text);
