#pragma once

// A loopback web where a phone number shows on some pages: a Google result page linking six
// pages, of which the finder keeps the first five. The linked pages write the number in
// different ways (grouped with spaces, with dots, international in the title only), one
// holds it inside a longer digit run, one (a site's home page) shows nothing, and the sixth
// is never read. One site's home page, a candidate page, also shows the number.

#include "support/http_fixture.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace exposure_web {

inline const QString TERM = QStringLiteral("06 12 34 56 78");
inline const QString RESULT_URL = QStringLiteral("https://www.google.com/search?q=0612345678");

inline const QString LISTING = QStringLiteral("https://annuaire-a.fr/fiche/1");
inline const QString LISTING_HOME = QStringLiteral("https://annuaire-a.fr/");
inline const QString FORUM = QStringLiteral("https://forum-b.fr/sujet?id=2");
inline const QString AD = QStringLiteral("https://petites-c.fr/annonce");
inline const QString LONGER_RUN = QStringLiteral("https://longue-d.fr/page");
inline const QString NOTHING = QStringLiteral("https://vide-e.fr/");
inline const QString SIXTH = QStringLiteral("https://sixieme-f.fr/page");

// The five pages the result page gives the scan, in its order.
inline const QStringList FOUND = {LISTING, FORUM, AD, LONGER_RUN, NOTHING};

// The pages that show the term, in the order a scan reads them.
inline const QStringList SHOWING = {LISTING, LISTING_HOME, FORUM, AD};

inline const QByteArray FORUM_WITH_TERM
    = "<html><head><title>Forum</title></head><body><p>Appelez-moi au 06.12.34.56.78 "
      "après 18 h.</p></body></html>";
inline const QByteArray FORUM_WITHOUT_TERM
    = "<html><head><title>Forum</title></head><body><p>Message supprimé.</p></body></html>";

inline void serve(HttpFixture &server, const QByteArray &forum = FORUM_WITH_TERM)
{
    QByteArray results = "<html><body>";
    for (const QString &url : {LISTING, FORUM, AD, LONGER_RUN, NOTHING, SIXTH})
        results += "<a href=\"" + url.toUtf8() + "\">r</a>";
    results += "</body></html>";
    server.route(QStringLiteral("www.google.com"), QStringLiteral("/search"),
                 CannedResponse::html(results));
    server.route(QStringLiteral("annuaire-a.fr"), QStringLiteral("/fiche/1"),
                 CannedResponse::html("<html><head><title>Fiche de Camille</title></head><body>"
                                      "<p>Camille Martin, Lyon.</p><p>Tél. : 06 12 34 56 78</p>"
                                      "</body></html>"));
    server.route(QStringLiteral("annuaire-a.fr"), QStringLiteral("/"),
                 CannedResponse::html("<p>Nouvelle fiche : 0612345678</p>"));
    server.route(QStringLiteral("annuaire-a.fr"), QStringLiteral("/contact"),
                 CannedResponse::html("<p>Écrivez à contact@annuaire-a.fr</p>"));
    server.route(QStringLiteral("forum-b.fr"), QStringLiteral("/sujet"),
                 CannedResponse::html(forum));
    server.route(QStringLiteral("petites-c.fr"), QStringLiteral("/annonce"),
                 CannedResponse::html("<html><head><title>Vélo à vendre — +33612345678</title>"
                                      "</head><body><p>Très bon état.</p></body></html>"));
    server.route(QStringLiteral("longue-d.fr"), QStringLiteral("/page"),
                 CannedResponse::html("<p>Commande n° 0612345678901</p>"));
    server.route(QStringLiteral("vide-e.fr"), QStringLiteral("/"),
                 CannedResponse::html("<p>Bienvenue</p>"));
    server.route(QStringLiteral("sixieme-f.fr"), QStringLiteral("/page"),
                 CannedResponse::html("<p>06 12 34 56 78</p>"));
}

} // namespace exposure_web
