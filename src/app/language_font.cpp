#include "app/language_font.h"

#include "appearance/interface_font.h"
#include "localization/app_localization.h"

#include <QApplication>

namespace {
HanStyle hanStyle(AppLanguage language)
{
    switch (language) {
    case AppLanguage::chineseSimplified: return HanStyle::simplified;
    case AppLanguage::chineseTraditional: return HanStyle::traditional;
    case AppLanguage::japanese: return HanStyle::japanese;
    case AppLanguage::english: break;
    }
    return HanStyle::unspecified;
}
} // namespace

LanguageFont::LanguageFont(AppLocalization *localization)
    : QObject(localization), m_localization(localization), m_desktopFont(QApplication::font())
{
    // The store signals before it changes: look once the new language is in force.
    connect(localization, &AppLocalization::objectWillChange, this, [this] {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(this, &LanguageFont::apply, Qt::QueuedConnection);
    });
    apply();
}

void LanguageFont::apply()
{
    m_pending = false;
    const QFont font =
        InterfaceFont::withHanStyle(m_desktopFont, hanStyle(m_localization->effectiveLanguage()));
    if (font != QApplication::font() || font.families() != QApplication::font().families())
        QApplication::setFont(font);
}
