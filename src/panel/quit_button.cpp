#include "panel/quit_button.h"

#include "localization/app_localization.h"
#include "panel/panel_colors.h"
#include "panel/panel_painting.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

QuitButton::QuitButton(const AppLocalization *localization, QWidget *parent)
    : PanelButton(parent), m_localization(localization)
{
    refreshText();
}

QFont QuitButton::labelFont()
{
    return PanelPainting::font(12, QFont::DemiBold);
}

void QuitButton::refreshText()
{
    const QString label = m_localization->text(L10nKey::quit);
    if (text() != label) {
        // text() doubles as the accessible name and the mnemonic-free label.
        setText(label);
        setAccessibleName(label);
        resize(sizeHint());
    }
}

QSize QuitButton::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()))),
                 int(std::ceil(metrics.height())));
}

void QuitButton::paintEvent(QPaintEvent *)
{
    const PanelColors colors(colorScheme());
    QPainter painter(this);
    painter.setOpacity(pressedOpacity());
    painter.setFont(labelFont());
    painter.setPen(colors.secondaryText);
    painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
    if (showsFocusRing())
        PanelPainting::paintFocusRing(&painter, QRectF(rect()).adjusted(-1, -1, 1, 1), 4,
                                      colors.secondaryText);
}
