#pragma once

#include <QString>

// One remembered domain as listed. The four lists are the stored JSON text.
struct DomainProfile
{
    QString domain;
    int confidence = 0;
    qint64 scan_count = 0;
    QString emails;
    QString phones;
    QString addresses;
    bool rgpd_found = false;
    bool dpo_found = false;
    bool contact_found = false;
    QString last_seen;
    QString urls;
};

// A remembered domain with its notes.
struct FullDomainProfile : DomainProfile
{
    QString notes;
};
