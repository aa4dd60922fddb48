/*
 * Builds the sentences in a fixed order, from new pages to late requests. With 2 new pages and 1
 * late request, the text is two sentences separated by one space. The still_shown count gets no
 * sentence here.
 */
#include "watch/watch_notice.h"

#include <QStringList>

QString watch_notice_text(const WatchCounts &counts)
{
    QStringList sentences;
    if (counts.new_pages != 0)
        sentences << QStringLiteral("🎯 %1 nouvelle(s) page(s) montrent votre identifiant.")
                         .arg(counts.new_pages);
    if (counts.reappeared != 0)
        sentences << QStringLiteral("🔁 %1 page(s) le montrent à nouveau.").arg(counts.reappeared);
    if (counts.removals_verified != 0)
        sentences
            << QStringLiteral("✅ %1 suppression(s) vérifiée(s).").arg(counts.removals_verified);
    if (counts.late_requests != 0)
        sentences << QStringLiteral("⏰ %1 demande(s) en retard.").arg(counts.late_requests);
    return sentences.join(QLatin1Char(' '));
}
