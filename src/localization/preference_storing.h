#pragma once

#include <QString>

// A persistent per-user text preference store.
class PreferenceStoring
{
public:
    virtual ~PreferenceStoring() = default;
    // The text stored under key; empty when missing, unreadable or not a single text.
    virtual QString stringValue(const QString &key) const = 0;
    // Stores text under key and writes it out at once. Failures are not reported.
    virtual void setStringValue(const QString &key, const QString &text) = 0;
};
