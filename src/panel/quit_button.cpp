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
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()))) + 2 * padding,
                 int(std::ceil(metrics.height())) + 2 * padding);
}

QRectF QuitButton::labelRect() const
{
    return QRectF(rect()).adjusted(padding, padding, -padding, -padding);
}

QRectF QuitButton::focusRingRect() const
{
    return PanelPainting::focusRingInside(QRectF(rect()));
}

void QuitButton::paintEvent(QPaintEvent *)
{
    const PanelColors colors(colorScheme());
    QPainter painter(this);
    painter.setOpacity(pressedOpacity());
    painter.setFont(labelFont());
    painter.setPen(colors.secondaryText);
    painter.drawText(labelRect(), Qt::AlignCenter, text());
    if (showsFocusRing())
        PanelPainting::paintFocusRing(&painter, focusRingRect(), 5, colors.secondaryText);
}
