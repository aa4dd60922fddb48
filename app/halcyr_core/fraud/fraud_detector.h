#pragma once

#include "database/database_manager.h"
#include "fraud/fraud_report.h"
#include "fraud/fraud_verdict.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Rates e-mail addresses, phone numbers and domains for fraud risk with fixed local rules
// and the local base of reported items (table fraud_reports), which it also maintains.
// Every operation opens its own connection and commits before returning (an analysis of
// many values and an import of many lines are one operation each); database failures
// (SqliteError) go to the caller.
class FraudDetector
{
public:
    // Keeps `db`, which must outlive the detector, and creates the table if missing.
    explicit FraudDetector(DatabaseManager &db);

    void ensure_tables();

    // Lenient: a French number comes back as "0X XX XX XX XX"; anything else trimmed.
    static QString normalize_phone(const QString &value);
    // The stored form of a reported value: phones normalised, domains trimmed, lower-cased
    // and without any "www.", everything else trimmed and lower-cased.
    static QString normalize_value(const QString &entity_type, const QString &value);
    // The type and value an "auto" import stores for a trimmed line: an e-mail address,
    // else a phone number as written, else a host name stripped of its scheme and path.
    static std::pair<QString, QString> typed_line(const QString &line);
    // "RISQUE ÉLEVÉ" from 75, "RISQUE MOYEN" from 45, "À VÉRIFIER" from 20, else "RAS".
    static QString level_for_score(int score);

    // Replaces any earlier report of the same type and value; an empty value is ignored.
    void add_report(const QString &entity_type, const QString &entity_value,
                    const QString &risk_level = QStringLiteral("signalé"),
                    const QString &source = QStringLiteral("utilisateur"),
                    const QString &notes = QString());
    // Newest first.
    QList<FraudReport> list_reports(qint64 limit = 500) const;
    std::optional<ReportedStatus> is_reported(const QString &entity_type,
                                              const QString &value) const;

    FraudVerdict analyze_email(const QString &email) const;
    FraudVerdict analyze_phone(const QString &phone) const;
    FraudVerdict analyze_domain(const QString &domain) const;
    // Each list without duplicates, in code-point order; e-mails, then phones, then
    // domains, then sorted by score, highest first (equal scores keep that order).
    QList<FraudVerdict> analyze_all(const QStringList &emails = {}, const QStringList &phones = {},
                                    const QStringList &domains = {}) const;

    // Stores every non-empty line that is not a "#" comment as a report and returns how
    // many lines were processed. "auto" tells e-mails, phones and domains apart. Lines are
    // committed in batches; on failure the lines before the failing one stay stored.
    int import_lines(const QStringList &lines, const QString &entity_type = QStringLiteral("auto"),
                     const QString &source = QStringLiteral("import"));

private:
    DatabaseManager &m_db;
};
