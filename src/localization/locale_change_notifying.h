#pragma once

#include <functional>

// Tells when the system's locale or language preferences changed. The callback is called on
// the main thread; the registration ends when this object is destroyed.
class LocaleChangeNotifying
{
public:
    virtual ~LocaleChangeNotifying() = default;
    virtual void setCallback(std::function<void()> callback) = 0;
};
