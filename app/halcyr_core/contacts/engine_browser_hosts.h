#pragma once

#include <QStringList>

// The hosts a browser needs to show one engine's result pages, its consent page and the
// challenge it may put first: the engine's own host (config.h), the hosts its result and
// consent pages load their scripts, styles and images from, and the challenge providers
// those pages embed. A browser reading an engine requests nothing outside them.
class EngineBrowserHosts
{
public:
    // The hosts of the engine at `index` in SearchEngines order (0 Google ... 9 WebCrawler);
    // empty for any other index (Yandex is never searched).
    static QStringList of(int index);
    // Every engine's hosts, each once.
    static QStringList all();
};
