#pragma once
// The simulated panel's buzzer: a short tone of the requested frequency,
// generated as a wave and played on the default audio output. Nothing
// sounds when sound is muted or the machine has no audio output.
#include <QByteArray>
#include <QObject>
#include <cstdint>

class QAudioSink;
class QBuffer;

class TZmBeeper : public QObject {
  Q_OBJECT
public:
  explicit TZmBeeper(QObject* parent = nullptr);
  ~TZmBeeper() override;

  // A tone of `hz` for `ms` milliseconds; a new tone cuts the last one short.
  void Beep(int32_t hz, int32_t ms = 100);
  bool Muted = false;
  // Beeps asked for, and tones actually started on an output.
  int32_t Requests = 0;
  int32_t Played = 0;

  // One tone as 16-bit signed mono samples at `rate` per second: a square
  // wave softened at its edges, so it sounds like a panel's buzzer.
  static QByteArray Tone(int32_t hz, int32_t ms, int32_t rate);

private:
  void Release();
  QAudioSink* Sink = nullptr;
  QBuffer* Wave = nullptr;
  uint32_t Generation = 0;  // of the tone the sink plays
};
