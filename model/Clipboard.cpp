/*
 * Packs a set of screen objects into a clipboard block and unpacks one into a scene's reference
 * set. A block is a length word counting owner, colour format and list, then those three. The
 * reader checks that length, peeks at the list's announced count, reads the list and reports any
 * failure as a text in `error`.
 */
#include "model/Clipboard.h"

#include <new>

#include "base/Persistent.h"
#include "base/Stream.h"
#include "base/Texts.h"
#include "model/Component.h"

std::vector<uint8_t> WriteClipboardBlock(const TZmComponentRefs& objects, uint32_t owner, int32_t colorFormat)
{
  TZmStream list;
  objects.WriteObjectList(list);
  TZmStream block;
  // For a 100-byte list this writes 108, and the reader later takes bytes 12 up to 112 as the
  // list.
  block.WriteU32(static_cast<uint32_t>(list.Size() + 8));
  block.WriteU32(owner);
  block.WriteU32(static_cast<uint32_t>(colorFormat));
  block.Write(list.Bytes());
  return std::move(block.Buffer());
}

namespace {
// Language texts of a paste that fails.
enum : int { kIncompleteText = 9840, kNoObjectsText = 9841, kNoMemoryText = 9842, kUnknownKindText = 9843 };
}  // namespace

bool ReadClipboardBlock(std::span<const uint8_t> bytes, TZmComponentRefs& into, TZmClipboardHeader& header,
                        std::string& error)
{
  TZmByteReader block(bytes);
  uint32_t n = 0, owner = 0, format = 0;
  if (!block.ReadU32(n) || n < 8 || n > block.Remaining() || !block.ReadU32(owner) || !block.ReadU32(format)) {
    error = MessageText(kIncompleteText);
    return false;
  }
  header.Owner = owner;
  header.ColorFormat = static_cast<int32_t>(format);
  TZmStream list(std::vector<uint8_t>(bytes.begin() + 12, bytes.begin() + 4 + n));
  list.Origin = 12;  // errors name offsets in the block
  // Stays -1 unless the list starts with the set's class name and a count, which the next step
  // reports as no objects.
  int32_t announced = -1;
  try {
    TZmStream peek(list.Buffer());
    if (ReadText(peek) == "TZmComponentRefs") peek.ReadI32(announced);
  } catch (const EZmStreamError&) {
    announced = -1;
  }
  try {
    if (announced < 0 || !into.ReadObjectList(list)) {
      error = MessageText(kNoObjectsText);
      return false;
    }
  } catch (const EZmStreamError& e) {
    error = e.what();
    return false;
  } catch (const std::bad_alloc&) {
    error = MessageText(kNoMemoryText);
    return false;
  }
  // The list stops at a class it does not know: then not everything arrived.
  if (static_cast<int32_t>(into.Count()) != announced) {
    error = MessageText(kUnknownKindText);
    return false;
  }
  return true;
}
