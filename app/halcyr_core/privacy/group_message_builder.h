#pragma once

#include "privacy/signer.h"

#include <QString>
#include <QStringList>

// Writes the GDPR message sent to every collected address at once, and its subject line.
class GroupMessageBuilder
{
public:
    // What the message quotes.
    struct Content
    {
        QStringList urls; // the listed pages, quoted by UrlListText
        QString personal_data; // trimmed; when blank, what the classifier finds in search_term
        QString search_term;
        // The collected contacts as the collect tab shows them; "[Aucun]" / "[Aucune]"
        // stand for an empty text.
        QString emails;
        QString phones;
        QString addresses;
    };

    explicit GroupMessageBuilder(Signer signer = Signer());

    // The subject of the removal letter.
    QString subject() const;
    // Ends with the signer's first name, then the brand block.
    QString body(const Content &content) const;

private:
    Signer m_signer;
};
