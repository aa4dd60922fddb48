#include "fraud/fraud_detector.h"

#include "database/json_string_list.h"
#include "database/sqlite_operation.h"
#include "database/table_schema.h"
#include "database/timestamp.h"
#include "text/code_point_order.h"
#include "text/contains_any.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

const QRegularExpression
    EMAIL_RE(QStringLiteral(R"([A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,})"));
const QRegularExpression
    PHONE_RE(QStringLiteral(
                 R"((?:(?:\+|00)33[\s.\-]?[1-9](?:[\s.\-]?\d{2}){4}|0[1-9](?:[\s.\-]?\d{2}){4}))"),
             QRegularExpression::UseUnicodePropertiesOption);

const QStringList SUSPICIOUS_EMAIL_KEYWORDS
    = {QStringLiteral("support"),       QStringLiteral("security"), QStringLiteral("account"),
       QStringLiteral("verification"),  QStringLiteral("verify"),   QStringLiteral("login"),
       QStringLiteral("paypal"),        QStringLiteral("bank"),     QStringLiteral("banque"),
       QStringLiteral("impot"),         QStringLiteral("impots"),   QStringLiteral("ameli"),
       QStringLiteral("livraison"),     QStringLiteral("colis"),    QStringLiteral("refund"),
       QStringLiteral("remboursement"), QStringLiteral("crypto"),   QStringLiteral("wallet"),
       QStringLiteral("gift")};
const QStringList SUSPICIOUS_DOMAIN_WORDS
    = {QStringLiteral("login"),         QStringLiteral("verify"),  QStringLiteral("secure"),
       QStringLiteral("support"),       QStringLiteral("account"), QStringLiteral("payment"),
       QStringLiteral("wallet"),        QStringLiteral("colis"),   QStringLiteral("livraison"),
       QStringLiteral("remboursement"), QStringLiteral("refund"),  QStringLiteral("crypto"),
       QStringLiteral("bonus")};
const QStringList DISPOSABLE_HINTS = {
    QStringLiteral("tempmail"),      QStringLiteral("mailinator"),   QStringLiteral("yopmail"),
    QStringLiteral("guerrillamail"), QStringLiteral("10minutemail"), QStringLiteral("sharklasers"),
    QStringLiteral("trashmail")};
const QStringList SPECIAL_RATE_PREFIXES
    = {QStringLiteral("089"), QStringLiteral("082"), QStringLiteral("081")};
const QStringList MOBILE_PREFIXES = {QStringLiteral("06"), QStringLiteral("07")};
const QStringList CHECKED_DOMAIN_ENDINGS
    = {QStringLiteral(".top"), QStringLiteral(".xyz"), QStringLiteral(".click"),
       QStringLiteral(".quest"), QStringLiteral(".rest")};

bool starts_with_any(const QString &text, const QStringList &prefixes)
{
    return std::any_of(prefixes.cbegin(), prefixes.cend(),
                       [&text](const QString &prefix) { return text.startsWith(prefix); });
}

bool ends_with_any(const QString &text, const QStringList &endings)
{
    return std::any_of(endings.cbegin(), endings.cend(),
                       [&text](const QString &ending) { return text.endsWith(ending); });
}

QList<char32_t> code_points(const QString &text)
{
    const QList<uint> ucs4 = text.toUcs4();
    return QList<char32_t>(ucs4.cbegin(), ucs4.cend());
}

// Unicode decimal digits, including those outside the Basic Multilingual Plane.
QString digits_of(const QString &text, bool keep_plus = false)
{
    QList<char32_t> kept;
    for (const char32_t c : code_points(text)) {
        if (QChar::isDigit(c) || (keep_plus && c == U'+'))
            kept.append(c);
    }
    return QString::fromUcs4(kept.constData(), kept.size());
}

// Removing one "www." can join the letters around it into another ("wwwww.w." leaves
// "www."), so removal goes on until none is left, in one pass: the stored form must not
// change when it is normalised again at look-up.
QString without_www(const QString &domain)
{
    static const QString www = QStringLiteral("www.");
    QString kept;
    kept.reserve(domain.size());
    for (const QChar c : domain) {
        kept.append(c);
        if (kept.endsWith(www))
            kept.chop(www.size());
    }
    return kept;
}

FraudVerdict make_verdict(const QString &type, const QString &value, int score,
                          const QStringList &reasons)
{
    FraudVerdict verdict;
    verdict.type = type;
    verdict.value = value;
    verdict.score = std::min(100, score);
    verdict.level = FraudDetector::level_for_score(verdict.score);
    verdict.reasons
        = reasons.isEmpty() ? QStringLiteral("aucun signalement local") : reasons.join(u", ");
    return verdict;
}

QStringList unique_in_code_point_order(QStringList values)
{
    values.removeDuplicates();
    std::sort(values.begin(), values.end(), code_point_less);
    return values;
}

// One report of an import, type and value as they will be stored.
struct PendingReport
{
    QString entity_type;
    QString value;
};

// Reports written within one transaction: a failure costs at most this many lines of
// replay, and a long import commits as it goes.
constexpr qsizetype IMPORT_BATCH_SIZE = 500;

const QString INSERT_REPORT
    = QStringLiteral("INSERT OR REPLACE INTO fraud_reports"
                     " (entity_type, entity_value, risk_level, source, notes, created_at)"
                     " VALUES (?, ?, ?, ?, ?, ?)");

void insert_report(SqliteQuery &insert, const PendingReport &report, const QString &risk_level,
                   const QString &source, const QString &notes, const QString &timestamp)
{
    insert.bind(report.entity_type, report.value, risk_level, source, notes, timestamp).execute();
}

// Look-ups of the report base within one operation, with the statement prepared once.
class Lookup
{
public:
    explicit Lookup(SqliteConnection &connection)
        : m_select(connection,
                   QStringLiteral("SELECT risk_level, source, notes FROM fraud_reports"
                                  " WHERE entity_type = ? AND entity_value = ?"))
    {
    }

    // `value` is looked up in its stored form.
    std::optional<ReportedStatus> find(const QString &entity_type, const QString &value)
    {
        return m_select.bind(entity_type, FraudDetector::normalize_value(entity_type, value))
            .first_row([](const SqliteStatement &row) {
                return ReportedStatus {row.column_text(0), row.column_text(1), row.column_text(2)};
            });
    }

private:
    SqliteQuery m_select;
};

// Runs rate(lookup) as one read operation: every look-up shares one connection.
template<typename Rate>
auto with_lookup(const DatabaseManager &db, Rate rate)
{
    return sqlite_operation::run(db.connect(), [&](SqliteConnection &connection) {
        Lookup lookup(connection);
        return rate(lookup);
    });
}

FraudVerdict rate_email(const QString &email, Lookup &lookup)
{
    const QString value = email.trimmed().toLower();
    int score = 0;
    QStringList reasons;

    if (const auto reported = lookup.find(QStringLiteral("email"), value)) {
        score += 80;
        reasons << QStringLiteral("email déjà signalé (%1)").arg(reported->risk_level);
    }
    const qsizetype at = value.indexOf(u'@');
    if (at >= 0) {
        const QString local_part = value.left(at);
        const QString domain_part = value.mid(at + 1);
        if (contains_any(local_part, SUSPICIOUS_EMAIL_KEYWORDS)
            || contains_any(domain_part, SUSPICIOUS_EMAIL_KEYWORDS)) {
            score += 18;
            reasons << QStringLiteral("mots-clés sensibles dans l'adresse");
        }
        if (contains_any(domain_part, DISPOSABLE_HINTS)) {
            score += 35;
            reasons << QStringLiteral("domaine de mail temporaire possible");
        }
        if (code_points(local_part).size() > 24 && !digits_of(local_part).isEmpty()) {
            score += 12;
            reasons << QStringLiteral("identifiant long avec chiffres");
        }
        if (domain_part.count(u'-') >= 2) {
            score += 10;
            reasons << QStringLiteral("domaine avec nombreux tirets");
        }
        // Looked up in the stored form of domains, without "www.", as they are reported.
        if (const auto reported = lookup.find(QStringLiteral("domain"), domain_part)) {
            score += 70;
            reasons << QStringLiteral("domaine déjà signalé (%1)").arg(reported->risk_level);
        }
    }
    return make_verdict(QStringLiteral("email"), value, score, reasons);
}

FraudVerdict rate_phone(const QString &phone, Lookup &lookup)
{
    const QString value = FraudDetector::normalize_phone(phone);
    int score = 0;
    QStringList reasons;

    if (const auto reported = lookup.find(QStringLiteral("phone"), value)) {
        score += 85;
        reasons << QStringLiteral("numéro déjà signalé (%1)").arg(reported->risk_level);
    }
    const QString digits = digits_of(value);
    if (starts_with_any(digits, SPECIAL_RATE_PREFIXES)) {
        score += 25;
        reasons << QStringLiteral("préfixe surtaxé ou spécial possible");
    }
    if (starts_with_any(digits, MOBILE_PREFIXES)) {
        score += 5;
        reasons << QStringLiteral("mobile : à vérifier si démarchage répété");
    }
    const QList<char32_t> points = code_points(digits);
    if (!points.isEmpty() && QSet<char32_t>(points.cbegin(), points.cend()).size() <= 2) {
        score += 30;
        reasons << QStringLiteral("séquence très répétitive");
    }
    return make_verdict(QStringLiteral("phone"), value, score, reasons);
}

FraudVerdict rate_domain(const QString &domain, Lookup &lookup)
{
    const QString value = without_www(domain.trimmed().toLower());
    int score = 0;
    QStringList reasons;

    if (const auto reported = lookup.find(QStringLiteral("domain"), value)) {
        score += 85;
        reasons << QStringLiteral("domaine déjà signalé (%1)").arg(reported->risk_level);
    }
    if (contains_any(value, SUSPICIOUS_DOMAIN_WORDS)) {
        score += 18;
        reasons << QStringLiteral("mots-clés sensibles dans le domaine");
    }
    if (value.count(u'-') >= 2) {
        score += 12;
        reasons << QStringLiteral("domaine avec nombreux tirets");
    }
    if (ends_with_any(value, CHECKED_DOMAIN_ENDINGS)) {
        score += 12;
        reasons << QStringLiteral("extension souvent à vérifier");
    }
    return make_verdict(QStringLiteral("domain"), value, score, reasons);
}

// Writes one batch of an import in one transaction. On failure the reports before the
// failing one stay stored and the failure goes on to the caller.
void store_batch(SqliteConnection &connection, const QList<PendingReport> &batch,
                 const QString &source)
{
    static const QString RISK = QStringLiteral("signalé");
    static const QString NOTES = QStringLiteral("Import liste signalements");
    // The time of the write, read once for the batch.
    const QString now = current_timestamp();

    qsizetype written = 0;
    bool committing = false;
    bool kept = false;
    std::exception_ptr failure;
    {
        SqliteTransaction transaction(connection);
        SqliteQuery insert(connection, INSERT_REPORT);
        try {
            for (; written < batch.size(); ++written)
                insert_report(insert, batch[written], RISK, source, NOTES, now);
            committing = true;
            transaction.commit();
            return;
        } catch (const SqliteError &) {
            failure = std::current_exception();
        }
        insert.reset();
        // A statement that fails usually leaves the transaction open: the reports before
        // it are committed as they are.
        if (!committing && connection.in_transaction()) {
            try {
                transaction.commit();
                kept = true;
            } catch (const SqliteError &) {
            }
        }
    }
    // The transaction is lost: the reports before the failing one are written again one
    // by one, as separate imports of one line would have been; the first that fails ends it.
    if (!kept) {
        const qsizetype before = committing ? batch.size() : written;
        SqliteQuery insert(connection, INSERT_REPORT);
        for (qsizetype i = 0; i < before; ++i) {
            sqlite_operation::run(connection, [&](SqliteConnection &) {
                insert_report(insert, batch[i], RISK, source, NOTES, now);
            });
        }
    }
    if (!committing)
        std::rethrow_exception(failure);
}

} // namespace

FraudDetector::FraudDetector(DatabaseManager &db) : m_db(db)
{
    ensure_tables();
}

void FraudDetector::ensure_tables()
{
    sqlite_operation::run(m_db.connect(), [](SqliteConnection &connection) {
        table_schema::ensure(connection,
                             QStringLiteral("CREATE TABLE IF NOT EXISTS fraud_reports ("
                                            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                            " entity_type TEXT NOT NULL,"
                                            " entity_value TEXT NOT NULL,"
                                            " risk_level TEXT DEFAULT 'signalé',"
                                            " source TEXT DEFAULT 'utilisateur',"
                                            " notes TEXT DEFAULT '',"
                                            " created_at TEXT NOT NULL,"
                                            " UNIQUE(entity_type, entity_value))"));
    });
}

QString FraudDetector::normalize_phone(const QString &value)
{
    QString kept = digits_of(value, true);
    if (kept.startsWith(QLatin1String("0033")))
        kept.replace(0, 4, QStringLiteral("+33"));

    // Lengths count characters, so a digit outside the Basic Multilingual Plane is one.
    const QList<char32_t> points = code_points(kept);
    QList<char32_t> local;
    if (kept.startsWith(QLatin1String("+33")) && points.size() == 12)
        local = QList<char32_t> {U'0'} + points.mid(3);
    else if (kept.startsWith(u'0') && points.size() == 10)
        local = points;
    else
        return value.trimmed();

    QStringList groups;
    for (qsizetype i = 0; i < local.size(); i += 2)
        groups << QString::fromUcs4(local.constData() + i, 2);
    return groups.join(u' ');
}

QString FraudDetector::normalize_value(const QString &entity_type, const QString &value)
{
    if (entity_type == QLatin1String("phone"))
        return normalize_phone(value);
    const QString normalised = value.trimmed().toLower();
    // Domains are rated without "www.", so they are stored and looked up without it too;
    // trimmed again, as the removal can leave white space at an end ("a.fr www.").
    if (entity_type == QLatin1String("domain"))
        return without_www(normalised).trimmed();
    return normalised;
}

std::pair<QString, QString> FraudDetector::typed_line(const QString &line)
{
    if (line.contains(u'@')) {
        const QRegularExpressionMatch email = EMAIL_RE.match(line);
        if (email.hasMatch())
            return {QStringLiteral("email"), email.captured()};
    }
    const QRegularExpressionMatch phone = PHONE_RE.match(line);
    if (phone.hasMatch())
        return {QStringLiteral("phone"), phone.captured()};

    QString host
        = QString(line).remove(QStringLiteral("https://")).remove(QStringLiteral("http://"));
    const qsizetype slash = host.indexOf(u'/');
    if (slash >= 0)
        host.truncate(slash);
    return {QStringLiteral("domain"), host};
}

QString FraudDetector::level_for_score(int score)
{
    if (score >= 75)
        return QStringLiteral("RISQUE ÉLEVÉ");
    if (score >= 45)
        return QStringLiteral("RISQUE MOYEN");
    if (score >= 20)
        return QStringLiteral("À VÉRIFIER");
    return QStringLiteral("RAS");
}

void FraudDetector::add_report(const QString &entity_type, const QString &entity_value,
                               const QString &risk_level, const QString &source,
                               const QString &notes)
{
    const QString value = normalize_value(entity_type, entity_value);
    if (value.isEmpty())
        return;
    const QString now = current_timestamp();

    sqlite_operation::execute(m_db.connect(), INSERT_REPORT, entity_type, value, risk_level, source,
                              notes, now);
}

QList<FraudReport> FraudDetector::list_reports(qint64 limit) const
{
    // Reports written in the same second: the latest write first.
    return sqlite_operation::rows(
        m_db.connect(),
        QStringLiteral("SELECT entity_type, entity_value, risk_level, source, notes, created_at"
                       " FROM fraud_reports ORDER BY created_at DESC, id DESC LIMIT ?"),
        [](const SqliteStatement &row) {
            return FraudReport {row.column_text(0), row.column_text(1), row.column_text(2),
                                row.column_text(3), row.column_text(4), row.column_text(5)};
        },
        limit);
}

std::optional<ReportedStatus> FraudDetector::is_reported(const QString &entity_type,
                                                         const QString &value) const
{
    return with_lookup(m_db, [&](Lookup &lookup) { return lookup.find(entity_type, value); });
}

FraudVerdict FraudDetector::analyze_email(const QString &email) const
{
    return with_lookup(m_db, [&](Lookup &lookup) { return rate_email(email, lookup); });
}

FraudVerdict FraudDetector::analyze_phone(const QString &phone) const
{
    return with_lookup(m_db, [&](Lookup &lookup) { return rate_phone(phone, lookup); });
}

FraudVerdict FraudDetector::analyze_domain(const QString &domain) const
{
    return with_lookup(m_db, [&](Lookup &lookup) { return rate_domain(domain, lookup); });
}

QList<FraudVerdict> FraudDetector::analyze_all(const QStringList &emails, const QStringList &phones,
                                               const QStringList &domains) const
{
    return with_lookup(m_db, [&](Lookup &lookup) {
        QList<FraudVerdict> verdicts;
        for (const QString &email : unique_in_code_point_order(emails))
            verdicts.append(rate_email(email, lookup));
        for (const QString &phone : unique_in_code_point_order(phones))
            verdicts.append(rate_phone(phone, lookup));
        for (const QString &domain : unique_in_code_point_order(domains))
            verdicts.append(rate_domain(domain, lookup));
        std::stable_sort(
            verdicts.begin(), verdicts.end(),
            [](const FraudVerdict &a, const FraudVerdict &b) { return a.score > b.score; });
        return verdicts;
    });
}

int FraudDetector::import_lines(const QStringList &lines, const QString &entity_type,
                                const QString &source)
{
    // One import is one operation on one connection, written in batches of reports.
    SqliteConnection connection = m_db.connect();
    int count = 0;
    QList<PendingReport> batch;
    batch.reserve(IMPORT_BATCH_SIZE);
    for (const QString &raw_line : lines) {
        const QString line = raw_line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;

        const auto [type, value] = entity_type == QLatin1String("auto")
            ? typed_line(line)
            : std::pair<QString, QString>(entity_type, line);
        // Counted even when the value is empty and nothing is stored.
        ++count;
        const QString stored = normalize_value(type, value);
        if (stored.isEmpty())
            continue;
        batch.append(PendingReport {type, stored});
        if (batch.size() == IMPORT_BATCH_SIZE) {
            store_batch(connection, batch, source);
            batch.clear();
        }
    }
    if (!batch.isEmpty())
        store_batch(connection, batch, source);
    return count;
}
