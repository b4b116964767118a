#pragma once

#include <QStringList>

#include <functional>
#include <optional>

// Tells when the system's locale or language preferences changed. The callback is called on
// the main thread; the registration ends when this object is destroyed.
class LocaleChangeNotifying
{
public:
    virtual ~LocaleChangeNotifying() = default;
    virtual void setCallback(std::function<void()> callback) = 0;
    // The system locale as last announced, as "NAME=value" assignments ("LANG=ja_JP.UTF-8",
    // "LC_MESSAGES=..."); nothing before the first announcement or when the source cannot say.
    virtual std::optional<QStringList> announcedLocale() const { return std::nullopt; }
};
