#include "playback_log_capture.h"

#include <QByteArray>
#include <QtGlobal>

namespace {
QStringList g_lines;
QtMessageHandler g_previousHandler = nullptr;

void recordPlaybackLines(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (context.category && QByteArray(context.category) == "solvane.playback")
        g_lines.append(text);
    g_previousHandler(type, context, text);
}
} // namespace

PlaybackLogCapture::PlaybackLogCapture()
{
    g_lines.clear();
    g_previousHandler = qInstallMessageHandler(&recordPlaybackLines);
}

PlaybackLogCapture::~PlaybackLogCapture()
{
    qInstallMessageHandler(g_previousHandler);
}

const QStringList &PlaybackLogCapture::lines() const
{
    return g_lines;
}

void PlaybackLogCapture::clear()
{
    g_lines.clear();
}
