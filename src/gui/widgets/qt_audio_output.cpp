/*
 * Plays PCM from a shared queue through a Qt audio sink in pull mode: Start wraps the queue in a
 * read-only sequential device, and the sink calls its readData whenever the hardware wants more.
 * If the sink reports an error right after starting, the same queue goes to a discarding output
 * instead. Start calls Stop first, so only one output runs at a time. Stop halts the fallback and
 * the sink, then frees the sink and the device.
 */
#include "gui/widgets/qt_audio_output.h"

#include <QAudioFormat>
#include <QMediaDevices>

#include "player/discarding_output.h"

namespace tunevale {

class QtAudioOutput::QueueDevice : public QIODevice {
 public:
  explicit QueueDevice(std::shared_ptr<PcmQueue> source) : source_(std::move(source)) {
    open(QIODevice::ReadOnly);
  }
  bool isSequential() const override { return true; }
  // Always something: silence while paused or while the stream is behind.
  qint64 bytesAvailable() const override { return 64 * 1024 + QIODevice::bytesAvailable(); }

 protected:
  qint64 readData(char* data, qint64 size) override {
    // Hands the sink only whole frames. With 4-byte frames, a 1001-byte request yields 1000, and a
    // request shorter than one frame returns 0.
    const qint64 whole = size - size % PcmQueue::kBytesPerFrame;
    if (whole <= 0) return 0;
    source_->Read(reinterpret_cast<std::uint8_t*>(data), static_cast<std::size_t>(whole));
    return whole;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  std::shared_ptr<PcmQueue> source_;
};

QtAudioOutput::QtAudioOutput(const QAudioDevice& device) : device_(device) {}

QtAudioOutput::~QtAudioOutput() { Stop(); }

void QtAudioOutput::Start(std::shared_ptr<PcmQueue> source) {
  Stop();
  QAudioFormat format;
  format.setSampleRate(PcmQueue::kSampleRate);
  format.setChannelCount(PcmQueue::kChannels);
  format.setSampleFormat(QAudioFormat::Int16);
  reader_ = std::make_unique<QueueDevice>(source);
  sink_ = std::make_unique<QAudioSink>(device_, format);
  sink_->start(reader_.get());
  if (sink_->error() != QAudio::NoError) {
    Stop();
    StartFallback(std::move(source));
  }
}

void QtAudioOutput::StartFallback(std::shared_ptr<PcmQueue> source) {
  if (!fallback_) fallback_ = std::make_unique<DiscardingOutput>();
  fallback_->Start(std::move(source));
}

void QtAudioOutput::Stop() {
  if (fallback_) fallback_->Stop();
  if (sink_) sink_->stop();
  // The sink is destroyed before the device it reads from.
  sink_.reset();
  reader_.reset();
}

std::unique_ptr<AudioOutput> MakeAudioOutput(bool& discarding) {
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  discarding = device.isNull();
  if (discarding) return std::make_unique<DiscardingOutput>();
  return std::make_unique<QtAudioOutput>(device);
}

}  // namespace tunevale
