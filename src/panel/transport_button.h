#pragma once

#include "panel/panel_button.h"

class AudioPlayerController;

// A 34-point disc with a transport symbol: previous, play/pause or next. The play/pause symbol
// follows the controller at every paint.
class TransportButton : public PanelButton
{
    Q_OBJECT
public:
    enum class Role { previous, playPause, next };
    static constexpr int side = 34;

    TransportButton(Role role, const AudioPlayerController *audioPlayer, QWidget *parent = nullptr);

    Role role() const { return m_role; }
    QString currentSymbolName() const;
    // "Previous", "Play" or "Pause", "Next".
    QString currentAccessibleName() const;

    QSize sizeHint() const override { return QSize(side, side); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Role m_role;
    const AudioPlayerController *m_audioPlayer;
};
