#pragma once

#include <QString>
#include <QStringList>

// Fixed configuration of the application, compiled in. The user's identity (IDENTITY_PATH),
// the choice of search sources (SOURCES_PATH) and the watch's (WATCH_SETTINGS_PATH) are the
// only settings kept in files; OMBRELIS_ALLOWED_PRIVATE_ADDRESSES, for test rigs only, is the
// only environment variable read.
// (Do not read these from other static initialisers: initialisation order across
// translation units is unspecified.)

inline const QString APP_NAME = QStringLiteral("Ombrelis Pro");
inline const QString BRAND_NAME = QStringLiteral("Halcyr♦Créations");
inline const QString BRAND_SLOGAN = QStringLiteral("Vos traces publiques, sous votre contrôle.");
inline const QString BRAND_SITE = QStringLiteral("https://www.halcyr-creations.fr");
inline const QString VERSION = QStringLiteral("3.5 RC4");
// The desktop's name for the program: its icon, its .desktop file, its notifications' entry.
inline const QString APP_ID = QStringLiteral("fr.halcyr_creations.OmbrelisPro");

inline const QString DB_PATH = QStringLiteral("data/ombrelis_pro.sqlite3");
inline const QString EXPORT_DIR = QStringLiteral("data/exports");
inline const QString EVIDENCE_ARCHIVE_DIR = QStringLiteral("data/evidence");

// Longest search term, in UTF-16 units; a longer text pasted into the field is refused
// whole. Identifiers are short: the bound keeps the work done per search and per scan end,
// which grows with the square of the term, within about a second.
constexpr int QUERY_MAX_LENGTH = 10000;

inline const QString DEFAULT_USER_FIRSTNAME = QStringLiteral("Camille");
inline const QString DEFAULT_USER_EMAIL = QStringLiteral("camille@example.fr");

inline const QString BLOCTEL_HOME_URL = QStringLiteral("https://www.bloctel.gouv.fr/");
inline const QString BLOCTEL_SIGNAL_URL
    = QStringLiteral("https://www.bloctel.gouv.fr/creer-signalement");
inline const QString BLOCTEL_MY_REPORTS_URL
    = QStringLiteral("https://www.bloctel.gouv.fr/mes-signalements");
inline const QString SIGNAL_SPAM_33700_URL = QStringLiteral("https://www.33700.fr/");

// Public web-search hosts of the ten engines, in engine order. The first eight contain
// the engine's lower-case name followed by a dot, which is how result pages are told
// apart from ordinary sites during a scan.
inline const QString GOOGLE_HOST = QStringLiteral("www.google.com");
inline const QString BING_HOST = QStringLiteral("www.bing.com");
inline const QString DUCKDUCKGO_HOST = QStringLiteral("duckduckgo.com");
inline const QString QWANT_HOST = QStringLiteral("www.qwant.com");
inline const QString YAHOO_HOST = QStringLiteral("search.yahoo.com");
inline const QString BRAVE_HOST = QStringLiteral("search.brave.com");
inline const QString STARTPAGE_HOST = QStringLiteral("www.startpage.com");
inline const QString MOJEEK_HOST = QStringLiteral("www.mojeek.com");
inline const QString ECOSIA_HOST = QStringLiteral("www.ecosia.org");
inline const QString WEBCRAWLER_HOST = QStringLiteral("www.webcrawler.com");

// Bare domains of the social networks and the web archive used in "site:" terms.
inline const QString FACEBOOK_DOMAIN = QStringLiteral("facebook.com");
inline const QString LINKEDIN_DOMAIN = QStringLiteral("linkedin.com");
inline const QString INSTAGRAM_DOMAIN = QStringLiteral("instagram.com");
inline const QString TIKTOK_DOMAIN = QStringLiteral("tiktok.com");
inline const QString X_DOMAIN = QStringLiteral("x.com");
inline const QString WAYBACK_HOST = QStringLiteral("web.archive.org");

// The CNIL's online complaint form, opened in the browser from the tracking tab.
inline const QString CNIL_COMPLAINT_URL = QStringLiteral("https://www.cnil.fr/fr/plaintes");
// The user's identity, kept beside the database and never sent anywhere.
inline const QString IDENTITY_PATH = QStringLiteral("data/identity.ini");
// The writes a close had to drop, recorded at the close; the next start moves them to
// WRITES_LOG_PATH and says so on the status bar.
inline const QString ABANDONED_WRITES_PATH = QStringLiteral("data/abandoned_writes.txt");
inline const QString WRITES_LOG_PATH = QStringLiteral("logs/ombrelis_pro.log");
// The search sources switched on and off, and the SearXNG address; never an API key (the
// keys live in the system's credential store, under KEYRING_SERVICE).
inline const QString SOURCES_PATH = QStringLiteral("data/sources.ini");
inline const QString KEYRING_SERVICE = QStringLiteral("fr.halcyr_creations.OmbrelisPro");
// The watch: the identifiers watched, how often, whether it is on and when it last ran; and
// one line per watch run.
inline const QString WATCH_SETTINGS_PATH = QStringLiteral("data/watch.ini");
inline const QString WATCH_LOG_PATH = QStringLiteral("logs/watch.log");
// Longest wait a search source may ask for (Retry-After, or the reset of its rate window)
// that a scan honours before its next request to it; a 429 asking for longer suspends the
// source for the rest of the scan.
constexpr int API_WAIT_MAX_S = 10;
// The built-in browser's persistent profile (cookies, cache, storage), so that a consent
// given or a challenge passed lasts as it would in the person's own browser.
inline const QString BROWSER_PROFILE_DIR = QStringLiteral("data/browser");
// How long a browser reading waits for the person to pass an engine's check, and how much
// each "Prolonger" adds.
constexpr int BROWSER_VERIFICATION_WAIT_S = 180;
// Shortest time between the starts of two requests to one search-engine host during a scan;
// one request at most is in flight per engine host.
constexpr int ENGINE_REQUEST_INTERVAL_MS = 1000;
// How long the end of a scan waits for the database writer before the status bar says that
// it is still storing what the scan found (a slow disk).
constexpr int WRITES_NOTICE_MS = 1000;
// Most contact values of each kind (e-mail addresses, phone numbers, postal addresses) kept
// from one page, and from one site; the rest are dropped, and the source's console block
// says how many.
constexpr int CONTACT_VALUES_PER_PAGE = 100;
constexpr int CONTACT_VALUES_PER_SITE = 300;
// Longest e-mail and postal address, in UTF-16 units: a longer match is no value.
constexpr int EMAIL_MAX_LENGTH = 320;
constexpr int POSTAL_ADDRESS_MAX_LENGTH = 200;
// The waiting a site's crawl may spend, in page time-outs: once its pages have taken that
// long in all, its remaining pages are not asked for.
constexpr int SITE_BUDGET_PAGE_TIMEOUTS = 3;
// Most URLs one contact scan crawls (the first distinct ones), and how many it crawls at once.
constexpr int SCAN_MAX_URLS = 80;
constexpr int SCAN_POOL_THREADS = 3;
