/*
 * Sends held answers whose time has come, drains the line into Buffer, and once a request is
 * complete passes it to Respond and Shape. The reply is written at once or kept in Pending by its
 * due time.
 */
#include "sim/LinePeer.h"

#include <algorithm>

void TZmLinePeer::Poll()
{
  const uint64_t now = Line.NowUs();
  while (!Pending.empty() && Pending.front().AtUs <= now) {
    Line.Write(End, Pending.front().Bytes.data(), static_cast<int32_t>(Pending.front().Bytes.size()));
    ++Answers;
    Pending.erase(Pending.begin());
  }
  uint8_t bytes[256];
  for (int32_t n; (n = Line.Read(End, bytes, sizeof bytes)) > 0;) {
    Buffer.insert(Buffer.end(), bytes, bytes + n);
    LastUs = now;
  }
  if (Buffer.empty()) return;
  // A request is complete when the predicate says so or after PauseUs without bytes, e.g. last
  // byte at 10000 µs and PauseUs 3000 means not before 13000.
  if (!(Complete && Complete(Buffer)) && now - LastUs < PauseUs) return;
  std::vector<uint8_t> request = std::move(Buffer);
  Buffer.clear();
  const size_t number = static_cast<size_t>(Taken++);
  if (KeepRequests) Requests.push_back(request);
  if (Silent) return;
  std::vector<uint8_t> reply = Respond(request);
  // Shape runs before the emptiness check, so it also sees empty replies and can suppress a reply
  // by emptying it.
  const uint64_t delay = Shape ? Shape(number, reply) : 0;
  if (reply.empty()) return;
  if (delay == 0) {
    Line.Write(End, reply.data(), static_cast<int32_t>(reply.size()));
    ++Answers;
    return;
  }
  const uint64_t at = now + delay;
  // upper_bound puts an answer after every other answer due at the same time, so equal times go
  // out in arrival order.
  auto it = std::upper_bound(Pending.begin(), Pending.end(), at, [](uint64_t t, const Due& d) { return t < d.AtUs; });
  Pending.insert(it, Due{at, std::move(reply)});
}
