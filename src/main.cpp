#include "app/unix_signal_quit.h"
#include "playback/system_playback.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("solvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Solvane"));
    QApplication::setQuitOnLastWindowClosed(false);
    UnixSignalQuit signalQuit;

    initializePlaybackBackend();
    const std::unique_ptr<AudioPlayerController> controller = makeSystemAudioPlayerController();
    return QApplication::exec();
}
