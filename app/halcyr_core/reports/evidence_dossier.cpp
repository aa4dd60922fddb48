#include "reports/evidence_dossier.h"

#include "privacy/removal_deadline.h"
#include "text/shown_date.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <stdexcept>

namespace {

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString line(const QString &label, const QString &value)
{
    return QStringLiteral("<p><b>%1 :</b> %2</p>")
        .arg(label, value.isEmpty() ? QStringLiteral("—") : escaped(value));
}

QString record_line(const QString &label, const ArchivedRecord &record)
{
    if (!record.is_valid())
        return line(label, QStringLiteral("aucune"));
    // The digest in a fixed-width font, which has no ligature: "ff" stays two letters for a
    // reader who copies it.
    QString stamp;
    if (record.stamp.isValid())
        stamp = record.stamp.toUTC().toString(
            QStringLiteral("', horodaté (RFC 3161) le 'dd/MM/yyyy' à 'HH:mm:ss' UTC'"));
    return QStringLiteral(
               "<p><b>%1 :</b> SHA-256 <tt>%2</tt>, du %3 UTC, fichier %4, octet %5%6</p>")
        .arg(label, escaped(record.payload_sha256),
             record.date.toUTC().toString(QStringLiteral("dd/MM/yyyy 'à' HH:mm:ss")),
             escaped(QDir::toNativeSeparators(record.file)), QString::number(record.offset), stamp);
}

QString page_section(const EvidenceRow &page)
{
    QString out = QStringLiteral("<h3>%1</h3>").arg(escaped(page.url));
    out += line(QStringLiteral("Adresse"), page.url);
    out += line(QStringLiteral("Site"), page.domain);
    out += line(QStringLiteral("Texte trouvé"), page.matched_text);
    out += line(QStringLiteral("Extrait"), page.snippet);
    out += line(QStringLiteral("Vu pour la première fois"), shown_timestamp(page.first_seen));
    out += line(QStringLiteral("Vu pour la dernière fois"), shown_timestamp(page.last_seen));
    out += line(QStringLiteral("Dernière vérification"), shown_timestamp(page.last_checked));
    out += line(QStringLiteral("État"), page.status);
    out += record_line(QStringLiteral("Première pièce archivée"), page.first_record);
    if (page.last_record.is_valid() && page.last_record.offset != page.first_record.offset)
        out += record_line(QStringLiteral("Dernière pièce archivée"), page.last_record);
    return out;
}

QString request_section(const RemovalRequestRow &request)
{
    QString out = QStringLiteral("<h3>Demande n° %1 — %2</h3>")
                      .arg(QString::number(request.id), escaped(request.url));
    out += line(QStringLiteral("Destinataire"), request.contact_email);
    out += line(QStringLiteral("Créée le"), shown_timestamp(request.created_at));
    out += line(QStringLiteral("Envoyée le"), shown_timestamp(request.sent_at));
    out += line(QStringLiteral("Relancée le"), shown_timestamp(request.last_followup_at));
    out += line(QStringLiteral("Échéance"), shown_date(RemovalDeadline::deadline(request)));
    out += line(QStringLiteral("Statut"), request.status);
    out += QStringLiteral("<p><b>Notes :</b></p>");
    const QStringList notes = request.notes.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (notes.isEmpty())
        out += QStringLiteral("<p>—</p>");
    for (const QString &note : notes)
        out += QStringLiteral("<p>• %1</p>").arg(escaped(note));
    return out;
}

const QString CHECKING = QStringLiteral(
    "<h2>Vérifier ces pièces</h2>"
    "<p>Chaque page est conservée dans un fichier d'archive web au format WARC (norme ISO "
    "28500), tel qu'il a été reçu : la requête envoyée, puis la réponse du site (ligne "
    "d'état, en-têtes et contenu), datées en temps universel (UTC). Chaque enregistrement "
    "est compressé à part (gzip) et commence à l'octet indiqué ci-dessus ; il n'est jamais "
    "modifié après son écriture.</p>"
    "<p>Pour vérifier une pièce, n'importe qui peut extraire le contenu de l'enregistrement "
    "et en recalculer l'empreinte SHA-256 ; elle doit être égale à celle du dossier. Avec "
    "l'outil de référence warcio (Python) :</p>"
    "<p><tt>warcio extract --payload FICHIER.warc.gz OCTET | sha256sum</tt></p>"
    "<p>L'en-tête WARC-Payload-Digest de l'enregistrement donne la même empreinte, en base "
    "32 ; <tt>warcio check FICHIER.warc.gz</tt> recalcule toutes celles d'un fichier. Le "
    "fichier « 📦 Exporter les pièces (WARC) » joint à ce dossier contient ces mêmes "
    "enregistrements, octet pour octet.</p>"
    "<p>Lorsqu'une pièce porte un horodatage (RFC 3161), son jeton (fichier .tsr, nommé "
    "d'après l'enregistrement) se vérifie auprès du service qui l'a délivré, avec le "
    "certificat de ce service :</p>"
    "<p><tt>openssl ts -verify -digest EMPREINTE_SHA256 -in JETON.tsr -CAfile "
    "CERTIFICAT_DU_SERVICE.pem</tt></p>"
    "<p>La réponse « Verification: OK » prouve que l'empreinte existait à la date du "
    "jeton.</p>");

} // namespace

QString EvidenceDossier::file_name(const QDateTime &made)
{
    return made.toLocalTime().toString(QStringLiteral("'dossier-preuves-'yyyyMMdd-HHmm'.pdf'"));
}

QString EvidenceDossier::html(const Input &input)
{
    QString out = QStringLiteral("<html><body><h1>Dossier de preuves</h1>");
    const UserIdentity &person = input.person;
    out += line(QStringLiteral("Personne"), person.full_name());
    out += line(QStringLiteral("Adresse électronique"), person.email);
    out += line(QStringLiteral("Adresse postale"), person.postal_address);
    out += line(QStringLiteral("Identifiant"), input.term);
    out += line(QStringLiteral("Dossier établi le"),
                input.made.toLocalTime().toString(QStringLiteral("dd/MM/yyyy 'à' HH:mm")));
    out += QStringLiteral("<h2>Pages où l'identifiant a été vu (%1)</h2>").arg(input.pages.size());
    for (const EvidenceRow &page : input.pages)
        out += page_section(page);
    out += QStringLiteral("<h2>Demandes de suppression (%1)</h2>").arg(input.requests.size());
    if (input.requests.isEmpty())
        out += QStringLiteral("<p>Aucune demande sur ces pages.</p>");
    for (const RemovalRequestRow &request : input.requests)
        out += request_section(request);
    out += CHECKING;
    out += QStringLiteral("</body></html>");
    return out;
}

void EvidenceDossier::write_pdf(const QString &path, const Input &input)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
    writer.setTitle(QStringLiteral("Dossier de preuves — %1").arg(input.term));
    writer.setCreator(APP_NAME);
    QTextDocument document;
    document.setHtml(html(input));
    document.print(&writer);
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0)
        throw std::runtime_error(QStringLiteral("dossier %1 non écrit")
                                     .arg(QDir::toNativeSeparators(path))
                                     .toStdString());
}
