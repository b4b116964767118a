#pragma once

#include <QFont>
#include <QString>

// Han characters are drawn differently in Simplified Chinese, Traditional Chinese and Japanese.
// Left alone, the font fallback picks one face for all of them after the process locale, which
// need not be the language the interface speaks (C.UTF-8 gets the Japanese face, zh_TW draws
// Simplified text in the Traditional one).
enum class HanStyle { unspecified, simplified, traditional, japanese };

namespace InterfaceFont {

// The face of the Noto CJK family (Debian's fonts-noto-cjk) for the style; empty for
// unspecified.
QString hanFamily(HanStyle style);

// The base font with the style's Han face as the first fallback: the base family still draws
// what it covers (and gives the metrics, so layouts keep their size), and Han characters come
// from the face of the style. A base that is itself a Noto CJK face is swapped for the sibling
// of the style, which has the same metrics.
QFont withHanStyle(const QFont &base, HanStyle style);

} // namespace InterfaceFont
