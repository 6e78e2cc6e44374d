/*
 * Plays 16-bit stereo buffers on the default audio device from a thread of its own. Open starts
 * the thread and a worker that owns the sink; Write queues a buffer and returns, while Reset and
 * Close wait for the worker. The end of a buffer, an error or a Reset leads to Finish, which
 * clears FPending and calls OnDone at most once for a Write. Buffers are not copied, so the caller
 * keeps them alive until OnDone or until Reset or Close returns.
 */
#include "Frameworks/PresentationRendering/Media/QtAudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>

#include <chrono>
#include <cstring>
#include <future>

namespace Vek {

namespace {

// Serves one buffer to the sink, from the start again while looping.
class TBufferReader : public QIODevice {
public:
    void SetBuffer(const uint8_t* data, size_t length, bool loop)
    {
        FData = data;
        FLength = length;
        FLoop = loop;
        FPosition = 0;
    }
    void Clear() { SetBuffer(nullptr, 0, false); }
    bool Finished() const { return !FLoop && FPosition >= FLength; }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        // A looping buffer has no end, so its full length is reported wherever the position
        // stands.
        if (FLoop && FLength > 0) return qint64(FLength) + QIODevice::bytesAvailable();
        return qint64(FLength - FPosition) + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        qint64 done = 0;
        // The length check keeps an empty looping buffer from spinning here for ever. With 10
        // bytes, position 8 and a request for 6, looping copies 2, wraps, copies 4 and ends at
        // position 4.
        while (done < maxSize && FLength > 0) {
            if (FPosition >= FLength) {
                if (!FLoop) break;
                FPosition = 0;
            }
            const size_t step = std::min<size_t>(FLength - FPosition, size_t(maxSize - done));
            std::memcpy(data + done, FData + FPosition, step);
            FPosition += step;
            done += qint64(step);
        }
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const uint8_t* FData = nullptr;
    size_t FLength = 0;
    size_t FPosition = 0;
    bool FLoop = false;
};

QAudioFormat PcmFormat()
{
    QAudioFormat format;
    format.setSampleRate(44100);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

} // namespace

// Lives on the sink's thread; every method runs there.
class TVprQtAudioOutput::TWorker : public QObject {
public:
    explicit TWorker(TVprQtAudioOutput& owner) : FOwner(owner) {}

    // Answers an empty text or the reason the device cannot be used.
    std::string Open()
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) return "нет устройства вывода звука";
        const QAudioFormat format = PcmFormat();
        if (!device.isFormatSupported(format)) return "формат 44100 Гц, 2 канала, 16 бит не поддерживается";
        // Created on the worker's thread, where it is also used and deleted.
        FSink = new QAudioSink(device, format, this);
        QObject::connect(FSink, &QAudioSink::stateChanged, this, [this](QAudio::State state) { StateChanged(state); });
        FReader.open(QIODevice::ReadOnly);
        return {};
    }

    void Start(const uint8_t* data, size_t length, bool loop)
    {
        if (!FSink) {
            // Without a sink the buffer counts as done, so the caller is not left waiting for
            // OnDone.
            FOwner.Finish();
            return;
        }
        // The sink lets go of the old buffer before the reader is switched. A stop without an
        // error does not lead to End, so the mark of the new Write stays set.
        FSink->stop();
        FReader.SetBuffer(data, length, loop);
        FSink->start(&FReader);
        if (FSink->error() == QAudio::OpenError || FSink->error() == QAudio::FatalError) End();
    }

    void Stop()
    {
        if (FSink) FSink->stop();
        End();
    }

    void Close()
    {
        if (FSink) {
            // Disconnected first, so that stopping cannot reach End and call OnDone during
            // closing.
            FSink->disconnect(this);
            FSink->stop();
            delete FSink;
            FSink = nullptr;
        }
        FReader.Clear();
    }

private:
    void StateChanged(QAudio::State state)
    {
        // Idle: the reader ran dry, so the buffer has been played; Stopped
        // with an error: the device gave up on it.
        if ((state == QAudio::IdleState && FReader.Finished()) ||
            (state == QAudio::StoppedState && FSink->error() != QAudio::NoError))
            End();
    }

    void End()
    {
        // The pointer is dropped before OnDone runs, because the owner may free the buffer there.
        FReader.Clear();
        FOwner.Finish();
    }

    TVprQtAudioOutput& FOwner;
    QAudioSink* FSink = nullptr;
    TBufferReader FReader;
};

bool TVprQtAudioOutput::DeviceAvailable()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

TVprQtAudioOutput::TVprQtAudioOutput() = default;

TVprQtAudioOutput::~TVprQtAudioOutput()
{
    TVprQtAudioOutput::Close();
}

void TVprQtAudioOutput::Open()
{
    FThread = std::make_unique<QThread>();
    FThread->setObjectName(QStringLiteral("Audio device thread"));
    FThread->start();
    FWorker = new TWorker(*this);
    FWorker->moveToThread(FThread.get());
    // Shared with the queued call, which may still set the value after this function has given up
    // waiting.
    auto opened = std::make_shared<std::promise<std::string>>();
    std::future<std::string> result = opened->get_future();
    QMetaObject::invokeMethod(FWorker, [worker = FWorker, opened] { opened->set_value(worker->Open()); },
                              Qt::QueuedConnection);
    if (result.wait_for(std::chrono::milliseconds(10000)) != std::future_status::ready) {
        Close();
        throw EVprAudioError(VprAudioOpenTimeoutText);
    }
    const std::string error = result.get();
    if (!error.empty()) {
        // Puts the object back into its unopened state before the exception leaves.
        Close();
        throw EVprAudioError(VprAudioErrorPrefix + error.substr(0, 256));
    }
}

void TVprQtAudioOutput::Write(const uint8_t* data, size_t length, bool loop)
{
    // Set before the call is queued; a worker that finished at once would otherwise find no mark,
    // and OnDone would be lost.
    FPending.store(true, std::memory_order_release);
    if (!FWorker) {
        Finish();
        return;
    }
    QMetaObject::invokeMethod(FWorker, [worker = FWorker, data, length, loop] { worker->Start(data, length, loop); },
                              Qt::QueuedConnection);
}

// Must not be called from OnDone when that runs on the worker's thread: a blocking call to one's
// own thread never returns. The same goes for Close.
void TVprQtAudioOutput::Reset()
{
    if (!FWorker) {
        Finish();
        return;
    }
    // Waits, so that the reader lets go of the buffer before the caller frees it.
    QMetaObject::invokeMethod(FWorker, [worker = FWorker] { worker->Stop(); }, Qt::BlockingQueuedConnection);
}

void TVprQtAudioOutput::Close()
{
    if (!FThread) return;
    if (FWorker) {
        // The sink has to be stopped and deleted on its own thread, so this comes before quit.
        QMetaObject::invokeMethod(FWorker, [worker = FWorker] { worker->Close(); }, Qt::BlockingQueuedConnection);
    }
    FPending.store(false, std::memory_order_release);
    FThread->quit();
    FThread->wait();
    // The thread has ended, so its objects may go from here.
    delete FWorker;
    FWorker = nullptr;
    FThread.reset();
}

void TVprQtAudioOutput::Finish()
{
    // The exchange lets one caller through: if a failed start reaches End both by the state signal
    // and by the check in Start, OnDone still runs once.
    if (FPending.exchange(false, std::memory_order_acq_rel) && OnDone) OnDone();
}

} // namespace Vek
