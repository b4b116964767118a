#include "playback/system_playback.h"

#include "library/local_library_provider.h"
#include "playback/gst_audio_output.h"
#include "playback/mpris_service.h"

#include <QCoreApplication>
#include <QPointer>

#include <atomic>
#include <thread>

namespace {
// Loads the backend on a thread of its own and tells the main thread when it is done.
class BackendLoader
{
public:
    static BackendLoader &instance()
    {
        static BackendLoader loader;
        return loader;
    }

    void start()
    {
        if (m_thread.joinable() || m_ready.load(std::memory_order_acquire))
            return;
        // Made here, on the main thread, so that the posted completion runs there.
        m_mainThread = new QObject;
        QPointer<QObject> mainThread(m_mainThread);
        m_thread = std::thread([this, mainThread] {
            GstAudioOutput::initializeBackend();
            QMetaObject::invokeMethod(mainThread.data(), [this] { finish(); },
                                      Qt::QueuedConnection);
        });
    }

    bool isReady() const { return m_ready.load(std::memory_order_acquire); }

    // Runs work on the main thread once the backend is loaded; replaces work still waiting.
    void callWhenReady(std::function<void()> work)
    {
        if (isReady()) {
            work();
            return;
        }
        start();
        m_waiting = std::move(work);
    }

private:
    BackendLoader() = default;
    ~BackendLoader()
    {
        // A quit during loading waits for it: the thread must not outlive what it uses.
        if (m_thread.joinable())
            m_thread.join();
        delete m_mainThread;
    }

    void finish()
    {
        m_thread.join();
        m_ready.store(true, std::memory_order_release);
        if (std::function<void()> work = std::exchange(m_waiting, {}))
            work();
    }

    std::thread m_thread;
    std::atomic<bool> m_ready{false};
    QObject *m_mainThread = nullptr;
    std::function<void()> m_waiting;
};

// The GStreamer output once the backend is loaded; until then it says it is not ready, and
// the controller holds its start back until it is.
class BackendGatedOutput : public AudioOutputting
{
public:
    BackendGatedOutput() { BackendLoader::instance().start(); }

    bool isReady() const override { return BackendLoader::instance().isReady(); }

    void callWhenReady(std::function<void()> onReady) override
    {
        BackendLoader::instance().callWhenReady(std::move(onReady));
    }

    AudioOpenResult openPlayer(const QString &filePath) override
    {
        if (!output())
            return AudioOpenError{QStringLiteral("the audio backend is still loading")};
        return m_output->openPlayer(filePath);
    }

    void setUpcomingFile(const QString &filePath) override
    {
        if (output())
            m_output->setUpcomingFile(filePath);
    }

private:
    GstAudioOutput *output()
    {
        if (!m_output && isReady())
            m_output = std::make_unique<GstAudioOutput>();
        return m_output.get();
    }

    std::unique_ptr<GstAudioOutput> m_output;
};
} // namespace

void initializePlaybackBackend()
{
    BackendLoader::instance().start();
}

bool isPlaybackBackendReady()
{
    return BackendLoader::instance().isReady();
}

std::unique_ptr<AudioPlayerController> makeSystemAudioPlayerController(QObject *parent)
{
    PlaybackServices services;
    services.audioOutput = std::make_unique<BackendGatedOutput>();
    MprisService::addTo(services);
    return std::make_unique<AudioPlayerController>(std::make_unique<LocalLibraryProvider>(),
                                                   std::move(services), parent);
}
