/*
 * Gathers bytes read from one end of the line into a request, which closes once Complete accepts
 * it or the line stays quiet for PauseUs; the peer then writes back Respond's reply unless Silent
 * is set.
 */
#include "LinePeer.h"

void TZmLinePeer::Poll()
{
  uint8_t bytes[256];
  for (int32_t n; (n = Line.Read(End, bytes, sizeof bytes)) > 0;) {
    Buffer.insert(Buffer.end(), bytes, bytes + n);
    LastUs = Line.NowUs();
  }
  if (Buffer.empty()) return;
  if (!(Complete && Complete(Buffer)) && Line.NowUs() - LastUs < PauseUs) return;
  Requests.push_back(std::move(Buffer));
  Buffer.clear();
  if (Silent) return;
  const std::vector<uint8_t> reply = Respond(Requests.back());
  if (reply.empty()) return;
  Line.Write(End, reply.data(), static_cast<int32_t>(reply.size()));
  ++Answers;
}
