#pragma once
// The communication engine: the panel's serial ports. A port whose device
// names a controller protocol is a master that polls the shown scene's
// request frames, checks each reply with the protocol's check program,
// stores its data through the request's map and slips in queued writes. A
// port running the panel-link protocol, and port 0 while the panel is in
// link mode (starting, download picture), is a slave that answers a small
// Modbus-style command set. Everything runs from the host's 1 ms call.
//
// Every byte that arrives from a line or is read from the image is bounds
// checked: a reply, request or map that points outside what is there is
// refused as a whole, and nothing is written outside the register memory.
#include <array>
#include <cstdint>
#include <span>

struct RtRuntime;

inline constexpr int32_t kRtPorts = 2;
inline constexpr uint32_t kRtLinkProtocol = 1095576151;  // the panel link: the port answers as a slave
inline constexpr size_t kRtSendBytes = 271;
inline constexpr size_t kRtReceiveBytes = 272;
inline constexpr size_t kRtQueueBytes = 256;   // ring of length-prefixed write frames
inline constexpr size_t kRtMapWords = 256;
inline constexpr size_t kRtCheckWords = 16;
inline constexpr size_t kRtMaxWriteFrame = 59;
inline constexpr int32_t kRtReadPerTick = 24;  // bytes taken from a line per millisecond
// A reply whose length differs from the one its request expects ends after
// this much silence: USB adapters deliver long replies in bursts several
// milliseconds apart, and a shorter wait would cut them.
inline constexpr int32_t kRtLongSilenceMs = 20;

// Framing from the protocol's format program.
enum : int32_t {
  rtFrameTimedNoAnswer = 0,  // time-delimited, no reply awaited
  rtFrameCharacters = 1,     // start and end characters
  rtFrameTimed = 2,          // time-delimited with a silence limit
};

// Why a reply was refused. The engine only needs to know that it was; a
// host that shows the line (a line monitor) tells the user why.
enum class RtRefusal : uint8_t {
  None = 0,
  Checksum,  // the checksum, CRC or LRC does not match the bytes
  Length,    // too short or too long, or a byte count that disagrees with the data
  Echo,      // the station, command, address or value is not the request's
  Content,   // bytes the protocol fixes differ (a negative acknowledgement, a wrong start)
  Map,       // the data cannot go where the request's map puts them
};

// What a frame that went out was.
enum class RtSent : uint8_t {
  Request = 0,  // the next request of the polling list
  Resend,       // the request in flight again, its reply having not come
  Write,        // a frame of the write queue
  Answer,       // a slave's answer
};

// A host's look at what the ports send and take, for a line monitor.
// Optional: the engine runs exactly the same with or without one. Called
// inside the runtime's calls; it must not call back into the runtime.
class RtCommObserver {
public:
  virtual ~RtCommObserver() = default;
  virtual void Sent(int32_t port, std::span<const uint8_t> frame, RtSent kind) = 0;
  // A complete frame the port took as a reply (a slave: as a request);
  // `why` is None when it was accepted.
  virtual void Taken(int32_t port, std::span<const uint8_t> frame, RtRefusal why) = 0;
  // The awaited reply did not come in time: the request is sent again
  // (`retry`) or given up.
  virtual void Missed(int32_t port, bool retry) = 0;
};

// What a port has done since the panel started (for hosts, tests, benchmarks).
struct RtPortCounters {
  uint32_t Sent = 0;       // frames written (requests, resends, writes, answers)
  uint32_t Replies = 0;    // replies accepted (checked, and stored where the map says so)
  uint32_t Rejected = 0;   // replies refused by the check program or the map
  uint32_t Timeouts = 0;   // requests given up after their retries
  uint32_t Writes = 0;     // write frames queued
  uint32_t Dropped = 0;    // write frames that did not fit into the queue
  uint32_t Answers = 0;    // slave answers sent
  uint32_t Ignored = 0;    // slave requests left unanswered
};

struct RtPort {
  // ---- Set-up from the device table (or link mode).
  int32_t Index = 0;      // the platform's port number
  bool Active = false;    // has a protocol: the engine runs it
  bool Slave = false;     // panel-link protocol: answers requests
  bool LinkSlave = false; // link mode's slave: answers without the check program
  int32_t Type = 0;       // 15 = serial port
  uint32_t Protocol = 0;
  int32_t Framing = rtFrameTimed;
  uint8_t StartChar = 0, EndChar = 0, AckChar = 0, NakChar = 0;
  int32_t Prefix = 0, Suffix = 0;
  std::array<uint32_t, kRtCheckWords> Check{};
  int32_t CheckCount = 0;
  uint32_t CharTime = 5689;  // 1/65536 ms per character
  int32_t AnswerTime = 1000, RetryLimit = 0, RequestDelay = 0;  // ms, count, ms
  int32_t SilenceLimit = 0;  // ms without bytes that end a time-delimited frame
  int32_t GapMs = 0;         // line silence a request waits for
  // Bytes at the end of a reply that hold no data (end character, suffix,
  // checksum): a map whose data would run into them refuses the reply.
  int32_t Trailer = 0;

  // ---- Frames.
  std::array<uint8_t, kRtSendBytes> Send{};
  int32_t SendLength = 0;
  std::array<uint8_t, kRtReceiveBytes> Receive{};
  int32_t ReceiveLength = 0;
  bool InFrame = false;  // character framing: a start character has been seen
  std::array<uint32_t, kRtMapWords> Map{};  // map of the request in flight
  int32_t MapCount = 0;
  int32_t Expected = 0;  // reply length the map requires, 0: none

  // ---- Countdowns (ms, 0: stopped) and counters.
  int32_t AnswerCountdown = 0, CharCountdown = 0, DelayCountdown = 0;
  int32_t Silence = 0;  // ms without new bytes while a frame is open
  int32_t Quiet = 0;    // ms since the last byte arrived
  int32_t Hush = 0;     // ms the line is left alone before the next request
  int32_t Retries = 0;

  // ---- Flags.
  bool Awaiting = false;     // a request is out and its reply not yet in
  bool SendPending = false;  // Send holds a frame waiting for the line's gap
  bool Complete = false, Failure = false, Resend = false, LinkError = false, Writing = false;
  // The request in flight went unanswered at least once: an answer to it may
  // still come, and must not be taken for the reply to the next request.
  bool Unanswered = false;
  RtRefusal LastRefusal = RtRefusal::None;  // why the last refused frame was refused

  // ---- Write queue and polling position.
  std::array<uint8_t, kRtQueueBytes> Queue{};
  uint32_t QueueHead = 0, QueueUsed = 0;
  uint32_t PollingList = 0;  // the scene's port-link record for this port, 0: none
  uint32_t PollPosition = 0;
  uint32_t RequestList = 0;  // the polling list the request in flight came from, 0: a write

  RtPortCounters Count;
};

struct RtComm {
  std::array<RtPort, kRtPorts> Ports;
  uint32_t DeviceTable = 0;  // image address of the device table, 0 when none
  int32_t PortCount = 0;     // ports the device table names (at most 2)
};

// ---- Engine (Comm.cpp).
// Both port states cleared (every Start); port 0 then stands ready as the
// panel-link slave, as a panel that cannot run its image waits for a download.
void CommReset(RtRuntime& rt);
// The device table of a verified image: ports set up and opened.
void CommLoadDevices(RtRuntime& rt, uint32_t table);
// Ports ready: each master starts its first request.
void CommPrepare(RtRuntime& rt);
// Link mode for a download: port 0 opened at 115200 baud 8N1 as the
// panel-link slave.
void CommLinkMode(RtRuntime& rt);
// A new scene's polling list for a port (0 or 1); an idle port starts it.
void CommSetPollingList(RtRuntime& rt, int32_t port, uint32_t link);
// True once for every master port whose communication failed since the last call.
bool CommTakeLinkError(RtRuntime& rt);
// The 1 ms call: countdowns, receiving, framing and sending. The number of
// ports with an event; PortService handles them.
int32_t Tick1ms(RtRuntime& rt);
void PortService(RtRuntime& rt);
// Whether a master port has nothing in flight, pending or waiting.
bool PortIdle(const RtPort& port);
// An idle master port takes its next request (a queued write first).
void PortKick(RtRuntime& rt, RtPort& port);

// ---- Writes (CommWrite.cpp).
// Writes a value through a write record (port index, frame address, map
// address, register reference): a completed frame queued on the port, or a
// register write when there is no frame or the panel runs off-line.
void WriteBinding(RtRuntime& rt, int32_t dataType, uint32_t writeRecord, int32_t value);
// Queues a write frame on a port with the extra frames its protocol puts
// around it; all of them or, when they do not fit, none (false).
bool QueueWrite(RtRuntime& rt, int32_t port, std::span<const uint8_t> frame);
// Puts the value (two 16-bit value words, low first) and the checksums into
// a frame as its map says; false when the map is malformed or would write
// outside the frame (the write is then abandoned).
bool CompleteWriteFrame(std::span<uint8_t> frame, std::span<const uint32_t> map, uint32_t value);

// ---- Replies (CommReply.cpp).
// Runs a check program over a reply to `request`; ack and nak are the
// framing's characters (0: none).
bool CheckReply(std::span<const uint32_t> program, uint8_t ack, uint8_t nak, std::span<const uint8_t> request,
                std::span<const uint8_t> reply);
// The same check, telling why a reply fails it (None when it passes).
RtRefusal ReplyRefusal(std::span<const uint32_t> program, uint8_t ack, uint8_t nak, std::span<const uint8_t> request,
                       std::span<const uint8_t> reply);
// Stores a reply's data into the register memory through a read map. False
// (memory unchanged) for a reply the map rejects: its data running into the
// last `trailer` bytes (the frame's end and checksum) or past its end, of
// another length than required, an unknown tag, or a destination outside
// the memory. `changed` tells whether any byte of the memory changed;
// `why` gets the reason of a refusal (Length or Map).
bool StoreReply(std::span<const uint32_t> map, std::span<const uint8_t> reply, std::span<uint8_t> registers,
                bool* changed = nullptr, size_t trailer = 0, RtRefusal* why = nullptr);
// Bytes at the end of a reply that hold no data, from the framing (the end
// character and the bytes after it) and the check program (where it finds
// checksums and fixed end bytes).
int32_t ReplyTrailer(int32_t framing, uint8_t endChar, int32_t suffix, std::span<const uint32_t> program);

// ---- Slave side (CommSlave.cpp).
// Length of the complete request a panel-link frame starting with these
// bytes will have; 0 when the function (or its byte count) is not known yet.
int32_t SlaveRequestLength(std::span<const uint8_t> head);
// The answer to a panel-link request, written into `answer` (at least
// kRtSendBytes); its length, 0 when the request gets no answer.
int32_t SlaveAnswer(RtRuntime& rt, std::span<const uint8_t> request, std::span<uint8_t> answer);
