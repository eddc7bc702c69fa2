#pragma once
// The download of a panel image over the panel link: a state machine driven
// by its host's timer. Every request is a frame to station 0 protected by
// the CRC-16; the panel (in link mode) answers each one. The image header
// (the first 256 bytes) is written last, so a transfer that stops half-way
// leaves an image the panel refuses to run.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// Where the transfer's bytes go: a serial port or one end of the in-memory
// line. Read and Write never wait; -1 means the port failed (a USB adapter
// unplugged), with the reason in Error().
class TZmByteChannel {
public:
  virtual ~TZmByteChannel() = default;
  virtual int32_t Read(uint8_t* buffer, int32_t max) = 0;
  virtual int32_t Write(const uint8_t* data, int32_t length) = 0;
  virtual std::string Error() const { return {}; }
};

// Two-wire (RS-485) adapters hear what they send. The filter drops the echo
// of what was just written from what is read back: bytes that repeat the
// sent ones in order; the first byte that differs ends the echo.
class TZmEchoFilter {
public:
  void Sent(const uint8_t* data, int32_t length);
  // Removes echoed bytes from buffer[0..count) in place; returns what is left.
  int32_t Filter(uint8_t* buffer, int32_t count);
  void Clear() { Expected.clear(); }

private:
  std::deque<uint8_t> Expected;
};

class TZmDownload {
public:
  enum : int32_t {
    kIdle = 0,
    kIdentify = 1,
    kVersion = 2,
    kErasing = 3,
    kWriting = 4,
    kRestarting = 5,
    kWritingFirst = 7,
    kDone = 8,
    kNoAnswer = -1,
    kWrongModel = -2,
    kFirmwareTooOld = -3,
    kStopped = -4,     // stopped by the user
    kPortFailed = -5,  // the port could not be used (vanished, I/O error)
  };
  struct Options {
    int32_t TickMs = 10;    // period of Poll
    // End an answer as soon as it has the expected length and a valid CRC
    // instead of waiting for 20 ms of silence.
    bool EarlyEnd = false;
  };

  static constexpr int32_t kRetries = 30;
  static constexpr int32_t kSilenceMs = 20;
  static constexpr int32_t kAnswerMs = 500;
  static constexpr int32_t kBlock = 256;
  static constexpr int32_t kSector = 4096;

  // Starts identifying the panel on an open channel; the image is a whole
  // compiled image, modelId the project's panel model. False (nothing
  // sent) for an empty image or one too large for the frames' offsets.
  bool Start(uint16_t modelId, std::vector<uint8_t> image, TZmByteChannel* channel, std::string portName,
             Options options);
  // One timer tick of Options.TickMs.
  void Poll();
  // Stops a running transfer (the user closed the window or cancelled).
  void Stop();

  bool Running() const { return Channel != nullptr; }
  bool Succeeded() const { return State == kDone; }
  int32_t GetState() const { return State; }
  int32_t GetOffset() const { return Offset; }
  int32_t ImageSize() const { return static_cast<int32_t>(Image.size()); }
  uint16_t FirmwareVersion() const { return Version; }
  const std::vector<uint8_t>& IdentityBlock() const { return Identity; }
  int32_t RetriesMade() const { return Retries; }
  // Requests written so far (first sends and resends).
  int64_t RequestsSent() const { return Sends; }

  // How far the transfer is: the bytes the panel has confirmed in the
  // current stage (erased, or written), of the image's size, and the
  // percentage of the whole transfer they make. The message line, the bar
  // and the percentage all come from this one figure, so they never
  // disagree. Stages: identify 0, firmware 5, erasing 10 to 30, writing
  // 30 to 90, the header 90, the restart 98, done 100.
  struct Figures {
    int32_t Percent = 0;
    int64_t Done = 0;   // bytes confirmed in the stage
    int64_t Total = 0;  // the image's size
  };
  Figures Now() const;
  // The message line and the progress in percent for the current state.
  std::string Message() const;
  int32_t Progress() const { return Now().Percent; }

  // The request bytes of each step (station 0, CRC appended).
  static std::vector<uint8_t> IdentifyFrame();
  static std::vector<uint8_t> VersionFrame();
  static std::vector<uint8_t> EraseFrame(int32_t offset);
  static std::vector<uint8_t> WriteFrame(const std::vector<uint8_t>& image, int32_t offset);
  static std::vector<uint8_t> RestartFrame();
  // Length of the answer to a request with this function code.
  static int32_t AnswerLength(uint8_t function);

private:
  void Send(std::vector<uint8_t> request);
  void WriteRequest();
  void Handle(const std::vector<uint8_t>& frame);
  bool IsAnswer(const std::vector<uint8_t>& frame) const;
  void Finish(int32_t state);

  Options Opt;
  int32_t State = kIdle;
  int32_t Offset = 0;
  uint16_t Model = 0;
  uint16_t Version = 0;
  std::vector<uint8_t> Identity;
  std::vector<uint8_t> Image;
  std::string Port;
  std::string FailReason;
  TZmByteChannel* Channel = nullptr;

  std::vector<uint8_t> Request;
  std::vector<uint8_t> Rx;
  bool RxComplete = false;
  bool SendPending = false;
  bool ResendPending = false;
  int32_t Countdown = 0;  // ms until the answer is overdue; 0 = not waiting
  int32_t Silence = 0;
  int32_t Retries = 0;
  int64_t Sends = 0;
};
