#pragma once

#include "panel/panel_button.h"

class AppLocalization;
class AudioPlayerController;

// A 34-point disc with a transport symbol: previous, play/pause or next. The play/pause symbol
// follows the controller at every paint.
class TransportButton : public PanelButton
{
    Q_OBJECT
public:
    enum class Role { previous, playPause, next };
    static constexpr int side = 34;

    TransportButton(Role role, const AudioPlayerController *audioPlayer,
                    const AppLocalization *localization, QWidget *parent = nullptr);

    Role role() const { return m_role; }
    QString currentSymbolName() const;
    // "Previous", "Play" or "Pause", "Next", in the language in force.
    QString currentAccessibleName() const;
    // Where the keyboard focus ring is stroked: inside the disc, clear of the symbol.
    QRectF focusRingRect() const;

    QSize sizeHint() const override { return QSize(side, side); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Role m_role;
    const AudioPlayerController *m_audioPlayer;
    const AppLocalization *m_localization;
};
