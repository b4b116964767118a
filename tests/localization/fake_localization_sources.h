#pragma once
// Test stand-ins for the store's platform sources, steered through shared state that outlives
// the store that owns them.

#include "localization/locale_change_notifying.h"
#include "localization/system_language_providing.h"

#include <functional>
#include <memory>

struct FakeSystemLanguageState
{
    QStringList preferredLanguages;
    QStringList preferredLocalizations;
    QString currentLocaleIdentifier;
    int reads = 0;
};

class FakeSystemLanguages : public SystemLanguageProviding
{
public:
    explicit FakeSystemLanguages(std::shared_ptr<FakeSystemLanguageState> state)
        : m_state(std::move(state))
    {
    }
    QStringList preferredLanguages() const override
    {
        ++m_state->reads;
        return m_state->preferredLanguages;
    }
    QStringList preferredLocalizations() const override { return m_state->preferredLocalizations; }
    QString currentLocaleIdentifier() const override { return m_state->currentLocaleIdentifier; }

private:
    std::shared_ptr<FakeSystemLanguageState> m_state;
};

struct FakeLocaleChangeState
{
    std::function<void()> callback;
    bool registered = false;
    // What the notifier says the system locale now is.
    std::optional<QStringList> announced;
};

class FakeLocaleChanges : public LocaleChangeNotifying
{
public:
    explicit FakeLocaleChanges(std::shared_ptr<FakeLocaleChangeState> state)
        : m_state(std::move(state))
    {
    }
    ~FakeLocaleChanges() override { m_state->registered = false; }
    void setCallback(std::function<void()> callback) override
    {
        m_state->callback = std::move(callback);
        m_state->registered = true;
    }
    std::optional<QStringList> announcedLocale() const override { return m_state->announced; }

private:
    std::shared_ptr<FakeLocaleChangeState> m_state;
};
