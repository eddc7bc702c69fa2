#include "app/sim/Beeper.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <algorithm>
#include <cmath>

namespace {
constexpr int32_t kRate = 22050;
constexpr int16_t kLevel = 6000;  // well below full scale: a buzzer, not an alarm siren
}  // namespace

TZmBeeper::TZmBeeper(QObject* parent) : QObject(parent) {}

TZmBeeper::~TZmBeeper() { Release(); }

QByteArray TZmBeeper::Tone(int32_t hz, int32_t ms, int32_t rate)
{
  hz = std::clamp(hz, 20, 20000);
  ms = std::clamp(ms, 1, 2000);
  const int32_t count = static_cast<int32_t>(int64_t(rate) * ms / 1000);
  QByteArray bytes(count * 2, '\0');
  const int32_t ramp = std::max(1, rate / 1000);  // 1 ms in and out, no clicks
  for (int32_t i = 0; i < count; ++i) {
    // Square wave by phase: the first half of each period high.
    const bool high = (int64_t(i) * hz * 2 / rate) % 2 == 0;
    const double gain = std::min({1.0, double(i) / ramp, double(count - 1 - i) / ramp});
    const auto v = static_cast<int16_t>(std::lround((high ? kLevel : -kLevel) * gain));
    bytes[2 * i] = static_cast<char>(v & 0xFF);
    bytes[2 * i + 1] = static_cast<char>((v >> 8) & 0xFF);
  }
  return bytes;
}

void TZmBeeper::Release()
{
  if (Sink) {
    Sink->stop();
    delete Sink;
    Sink = nullptr;
  }
  delete Wave;
  Wave = nullptr;
}

void TZmBeeper::Beep(int32_t hz, int32_t ms)
{
  ++Requests;
  if (Muted || hz <= 0) return;
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) return;
  QAudioFormat format;
  format.setSampleRate(kRate);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Int16);
  if (!device.isFormatSupported(format)) return;
  Release();
  Wave = new QBuffer(this);
  Wave->setData(Tone(hz, ms, kRate));
  Wave->open(QIODevice::ReadOnly);
  Sink = new QAudioSink(device, format, this);
  const uint32_t tone = ++Generation;
  connect(Sink, &QAudioSink::stateChanged, this, [this, tone](QAudio::State state) {
    // Played to the end (or the output failed): let go of the output,
    // unless a newer tone has it by then.
    if (state != QAudio::IdleState && state != QAudio::StoppedState) return;
    QMetaObject::invokeMethod(
        this, [this, tone] { if (tone == Generation) Release(); }, Qt::QueuedConnection);
  });
  Sink->start(Wave);
  ++Played;
}
