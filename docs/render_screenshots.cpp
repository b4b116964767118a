// Renders the panel (idle and playing) and the settings window in both colour schemes from the
// real widgets, offscreen at twice the logical resolution, into PNG files for the README.
//
//   render_screenshots [output-folder]      (default: docs/screenshots of the source tree)
//
// Playback runs against the test fakes, so no sound device is needed; the track titles are the
// shipped catalogue's.

#include "playback_fakes.h"

#include "library/catalog.h"
#include "localization/app_localization.h"
#include "panel/panel_view.h"
#include "settings/settings_view.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTextStream>

namespace {

constexpr qreal pixelRatio = 2;

bool save(QWidget *widget, const QString &path)
{
    QCoreApplication::processEvents();
    widget->adjustSize();
    QImage image(widget->size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    // Children only: the panel's rounded corners stay transparent.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Eight bits per channel and no alpha where none is needed keeps the files small.
    const bool ok = image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG", 9);
    QTextStream(stdout) << (ok ? "wrote " : "could not write ") << path << Qt::endl;
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QString folder = argc > 1
        ? QString::fromLocal8Bit(argv[1])
        : QDir::cleanPath(QStringLiteral(SOLVANE_SOURCE_RESOURCES "/../docs/screenshots"));
    if (!QDir().mkpath(folder))
        return 1;

    // No stored option and no system languages: English, and nothing written to the user's
    // settings.
    AppLocalization localization{LocalizationSources{}};
    localization.setLanguageOption(AppLanguageOption::english);

    FakePlaybackRig idleRig(catalog());
    FakePlaybackRig playingRig(catalog());
    AudioPlayerController &playing = *playingRig.controller;
    playing.selectMood(Mood::focus);
    playing.playNextTrack();
    playing.playNextTrack();
    if (FakePlayer *player = playingRig.output->lastPlayer()) {
        player->fakeDuration = 200;
        player->fakeCurrentTime = 76;
    }
    playing.refreshProgress();

    bool ok = true;
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QString suffix = scheme == ColorScheme::dark ? QStringLiteral("dark")
                                                           : QStringLiteral("light");
        PanelView idle(idleRig.controller.get(), &localization);
        idle.setColorScheme(scheme);
        ok &= save(&idle, QDir(folder).filePath(QStringLiteral("panel-idle-%1.png").arg(suffix)));

        PanelView busy(&playing, &localization);
        busy.setColorScheme(scheme);
        ok &= save(&busy, QDir(folder).filePath(QStringLiteral("panel-playing-%1.png").arg(suffix)));

        SettingsView settings(&localization);
        settings.setColorScheme(scheme);
        ok &= save(&settings, QDir(folder).filePath(QStringLiteral("settings-%1.png").arg(suffix)));
    }
    return ok ? 0 : 1;
}
