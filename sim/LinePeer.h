#pragma once
// A peer at one end of the in-memory serial line: it collects what arrives,
// takes it as one request after a pause in the bytes (or as soon as a
// predicate says it is complete) and answers it through a function such as a
// simulated controller's Answer. Poll it after every step of the line's time.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "link/SerialPair.h"

class TZmLinePeer {
public:
  using Answerer = std::function<std::vector<uint8_t>(std::span<const uint8_t>)>;
  TZmLinePeer(TZmSerialPair& line, int end, Answerer answer) : Line(line), End(end), Respond(std::move(answer)) {}

  void Poll();

  // A request is complete after this long without bytes.
  uint64_t PauseUs = 3000;
  // When set, a request is complete as soon as this says so.
  std::function<bool(std::span<const uint8_t>)> Complete;
  // A silent peer takes requests and answers nothing.
  bool Silent = false;
  // When set, sees every answer before it goes out (the request's number,
  // from 0, and the answer, which it may change or empty) and returns how
  // many microseconds later than at once it is sent.
  std::function<uint64_t(size_t, std::vector<uint8_t>&)> Shape;
  // Every request taken, in order; a peer that runs for long keeps only
  // the count (KeepRequests false).
  std::vector<std::vector<uint8_t>> Requests;
  bool KeepRequests = true;
  uint64_t Taken = 0;
  int Answers = 0;

private:
  struct Due {
    uint64_t AtUs;
    std::vector<uint8_t> Bytes;
  };
  TZmSerialPair& Line;
  int End;
  Answerer Respond;
  std::vector<uint8_t> Buffer;
  uint64_t LastUs = 0;
  std::vector<Due> Pending;  // answers held back, in order of their time
};
