#pragma once

#include <QString>

// The head of a URL split as a generic URI parser splits it, read from the text exactly as
// written: nothing is trimmed, decoded or checked. The scheme is what precedes the first ':'
// when it starts with an ASCII letter and holds only ASCII letters, digits, '+', '-' and
// '.'; the network location follows "//" up to the first '/', '?' or '#'.
struct UrlHead
{
    QString scheme; // lower-cased; empty when absent
    QString netloc; // user info, host and port as written; empty when absent
    QString rest; // everything after the network location (after the scheme without one)
};

UrlHead split_url_head(const QString &url);
