#include "panel/transport_button.h"

#include "localization/app_localization.h"
#include "panel/panel_colors.h"
#include "panel/panel_painting.h"
#include "panel/symbol_cache.h"
#include "playback/audio_player_controller.h"

#include <QPainter>

namespace {

// A square a little larger than the symbol's 13-pixel font size.
constexpr qreal symbolSide = 15;

} // namespace

TransportButton::TransportButton(Role role, const AudioPlayerController *audioPlayer,
                                 const AppLocalization *localization, QWidget *parent)
    : PanelButton(parent), m_role(role), m_audioPlayer(audioPlayer), m_localization(localization)
{
    setFixedSize(side, side);
    setAccessibleName(currentAccessibleName());
}

QString TransportButton::currentSymbolName() const
{
    switch (m_role) {
    case Role::previous: return QStringLiteral("chevron.left");
    case Role::next: return QStringLiteral("chevron.right");
    case Role::playPause:
        return m_audioPlayer->isPlaying() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
    }
    return {};
}

QString TransportButton::currentAccessibleName() const
{
    switch (m_role) {
    case Role::previous: return m_localization->accessibleText(AccessibleTextKey::previousTrack);
    case Role::next: return m_localization->accessibleText(AccessibleTextKey::nextTrack);
    case Role::playPause:
        return m_localization->accessibleText(m_audioPlayer->isPlaying() ? AccessibleTextKey::pause
                                                                         : AccessibleTextKey::play);
    }
    return {};
}

QRectF TransportButton::focusRingRect() const
{
    return PanelPainting::focusRingInside(QRectF(0, 0, side, side));
}

void TransportButton::paintEvent(QPaintEvent *)
{
    const PanelColors colors(colorScheme());
    QPainter painter(this);
    painter.setOpacity(pressedOpacity());
    const QRectF disc(0, 0, side, side);
    PanelPainting::paintOutlinedCircle(&painter, disc, colors.transportDisc, colors.outline, 0);
    SymbolCache::instance().paint(&painter, disc, currentSymbolName(), colors.foreground,
                                  symbolSide);
    if (showsFocusRing())
        PanelPainting::paintFocusRing(&painter, focusRingRect(), focusRingRect().width() / 2,
                                      colors.secondaryText);
}
