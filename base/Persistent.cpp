/*
 * Reads and writes persistent objects as tagged records: a UTF-16 class name, an absolute end
 * offset, a property count, then named property blobs that each start with a one-byte type tag. A
 * TZmSerialization keeps the blobs in a case-insensitive map. In Read mode its constructor parses
 * the whole record at once, and the typed Serialize calls then look up blobs by name; in Write
 * mode those calls fill the map and Flush emits it. SerializeObjectTo joins the two and keeps a
 * thread-local stack of frames so that a read error can name the class, instance and property
 * where it arose. A registry of factories by class name lets polymorphic lists create objects from
 * the name stored in each record.
 */
#include "base/Persistent.h"

#include <cstring>
#include <memory>

#include "base/Format.h"
#include "base/Texts.h"

namespace {

// Case-insensitive order, used by the class registry and the blob map, so "Name" and "NAME" are
// one key.
bool NameLess(const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; }

// Language texts of read errors.
enum : int {
  kAtOffsetText = 9800,     // where: what at offset N
  kNowhereAtText = 9801,    // what at offset N (before any record)
  kWithoutOffsetText = 9802,
  kPropertyText = 9803,     // class, property P
  kNamedText = 9804,        // class 'name'
  kPathSeparatorText = 9805,
  kDigitGroupText = 9806,   // the thousands separator of offsets
  // A fault's text is this base plus its TZmReadFault value, so fault 3 uses text 9813.
  kFaultTexts = 9810,       // + TZmReadFault
};

// The records being read, outermost first, so that an error raised deep
// inside names where it happened. One per SerializeObjectTo in Read mode.
struct TReadFrame {
  std::string Class, Name, Property;
};
// TReadScope pushes a frame for each record being read and pops it in its destructor, so the stack
// matches the nesting depth even while an exception unwinds.
thread_local std::vector<TReadFrame> gReading;

struct TReadScope {
  TReadScope() { gReading.emplace_back(); }
  ~TReadScope() { gReading.pop_back(); }
  TReadScope(const TReadScope&) = delete;
  TReadScope& operator=(const TReadScope&) = delete;
};

// Null when no read through SerializeObjectTo is in progress; callers then record nothing.
TReadFrame* CurrentFrame() { return gReading.empty() ? nullptr : &gReading.back(); }

void NowReading(const std::string& property)
{
  if (TReadFrame* f = CurrentFrame()) f->Property = property;
}

// Puts the language's separator before each group of three digits, counted from the right: 1234567
// with "," gives "1,234,567", and 999 stays "999".
std::string GroupedDigits(uint64_t v)
{
  const std::string digits = std::to_string(v), separator = GetText(kDigitGroupText);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // Seven digits get a separator at i = 1 (six left) and at i = 4 (three left).
    if (i && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

}  // namespace

// Makes a name taken from a file fit for a message: control bytes become '?', and once 80 bytes
// are kept the rest is replaced by "...".
std::string ShownName(const std::string& text)
{
  constexpr size_t kLongest = 80;
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The cut happens only at a byte that is not a UTF-8 continuation byte (10xxxxxx), so a
    // multi-byte character is never split, and the kept part may pass 80 bytes by the tail of one
    // character.
    if (out.size() >= kLongest && (c & 0xC0) != 0x80) {
      out += "...";
      break;
    }
    out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
  }
  return out;
}

namespace {

// From the nearest record that has a name down to the one being read: the
// named one says which of many it is, the last one where inside it.
std::string ReadingPath()
{
  // from ends at the innermost frame that has a name, or 0 when no frame has one, in which case
  // the whole stack is shown.
  size_t from = 0;
  for (size_t i = 0; i < gReading.size(); ++i)
    if (!gReading[i].Name.empty()) from = i;
  std::string path;
  for (size_t i = from; i < gReading.size(); ++i) {
    const TReadFrame& f = gReading[i];
    if (f.Class.empty()) continue;  // its header was not read yet
    std::string part =
        f.Name.empty() ? ShownName(f.Class) : SafeFormat(MessageText(kNamedText), {ShownName(f.Class), ShownName(f.Name)});
    if (!f.Property.empty()) part = SafeFormat(MessageText(kPropertyText), {part, ShownName(f.Property)});
    if (!path.empty()) path += GetText(kPathSeparatorText);
    path += part;
  }
  return path;
}

void ReadError(TZmReadFault fault, const TZmStream& s, size_t at) { ThrowReadError(fault, s, at); }

// Properties that name a record (a scene's description, a group's name).
const char* const kNamingProperties[] = {"Name", "Title", "FDescription", "Description"};

std::map<std::string, TZmClassFactory, bool (*)(const std::string&, const std::string&)>& Registry()
{
  static std::map<std::string, TZmClassFactory, bool (*)(const std::string&, const std::string&)> r(NameLess);
  return r;
}

}  // namespace

// The innermost TZmLoadWarnings on this thread. Through Previous the instances form a stack, so a
// nested collector restores the outer one, and AddLoadWarning drops the text when no collector is
// active.
static thread_local TZmLoadWarnings* gLoadWarnings = nullptr;

TZmLoadWarnings::TZmLoadWarnings() : Previous(gLoadWarnings) { gLoadWarnings = this; }

TZmLoadWarnings::~TZmLoadWarnings() { gLoadWarnings = Previous; }

void AddLoadWarning(std::string text)
{
  if (gLoadWarnings) gLoadWarnings->List.push_back(std::move(text));
}

// The length is the count of UTF-16 code units, so a character outside the Basic Multilingual
// Plane counts as two.
void WriteText(TZmStream& s, std::string_view utf8)
{
  std::u16string u = Utf8ToUtf16(utf8);
  s.WriteU32(static_cast<uint32_t>(u.size()));
  for (char16_t c : u) s.WriteU16(c);
}

// The message form depends on what is known: without an origin no offset is given, and without a
// path the offset stands alone. The offset is Origin + at, so an error at 4 in a blob copied from
// file position 100 reports 104.
[[noreturn]] void ThrowReadError(TZmReadFault fault, const TZmStream& stream, size_t at)
{
  const std::string what = MessageText(kFaultTexts + static_cast<int>(fault));
  const std::string where = ReadingPath();
  std::string text;
  if (stream.Origin == TZmStream::kNoOrigin)
    text = where.empty() ? what : SafeFormat(MessageText(kWithoutOffsetText), {where, what});
  else if (where.empty())
    text = SafeFormat(MessageText(kNowhereAtText), {what, GroupedDigits(uint64_t(stream.Origin) + at)});
  else
    text = SafeFormat(MessageText(kAtOffsetText), {where, what, GroupedDigits(uint64_t(stream.Origin) + at)});
  throw EZmStreamError(text);
}

std::string ReadText(TZmStream& s)
{
  // The error points at the length field, not at the characters.
  const size_t at = s.Position();
  uint32_t n;
  if (!s.ReadU32(n)) ReadError(TZmReadFault::TextCut, s, at);
  // Never allocate from a length the bytes cannot back.
  if (n > s.Remaining() / 2) ReadError(TZmReadFault::TextCut, s, at);
  std::u16string u(n, u'\0');
  for (uint32_t i = 0; i < n; ++i) {
    uint16_t c;
    s.ReadU16(c);
    u[i] = c;
  }
  return Utf16ToUtf8(u);
}

// Copies by writing this object to a temporary stream and reading it back into dest. If dest's
// class name differs, the record is skipped, so dest's Serialize sees every property as absent.
void TZmPersistent::AssignTo(TZmPersistent* dest)
{
  if (!dest) return;
  TZmStream tmp;
  SerializeObjectTo(this, TZmSerialization::Write, tmp);
  tmp.Seek(0);
  SerializeObjectTo(dest, TZmSerialization::Read, tmp);
}

void TZmPersistent::Assign(TZmPersistent* source)
{
  if (source) source->AssignTo(this);
}

// Orders by serialized length first and then by bytes. A null other compares as an empty stream,
// which gives this object's size.
int TZmPersistent::Compare(TZmPersistent* other)
{
  TZmStream a, b;
  SerializeObjectTo(this, TZmSerialization::Write, a);
  if (other) SerializeObjectTo(other, TZmSerialization::Write, b);
  if (a.Size() != b.Size()) return static_cast<int>(a.Size()) - static_cast<int>(b.Size());
  return a.Size() ? std::memcmp(a.Data(), b.Data(), a.Size()) : 0;
}

TZmSerialization::TZmSerialization(TZmPersistent* object, TZmStream* stream, int32_t mode)
    : Mode(mode), Object(object), Stream(stream), Blobs(NameLess)
{
  if (Mode != Read) return;
  TZmStream& s = *Stream;
  TReadFrame* frame = CurrentFrame();
  size_t start = s.Position();
  std::string name;
  // With fewer than 4 bytes the name stays empty, and the end read below then fails with HeaderCut
  // at start.
  if (s.Remaining() >= 4) name = ReadText(s);
  // The expected class name stands in when the stored one is empty.
  if (frame) frame->Class = name.empty() ? Object->ClassName() : name;
  const size_t endAt = s.Position();
  uint32_t end;
  if (!s.ReadU32(end)) ReadError(TZmReadFault::HeaderCut, s, start);
  // End is an absolute offset after the record: it can neither point back
  // into the header just read nor beyond the holding stream.
  if (end < s.Position() || end > s.Size() || end <= start) ReadError(TZmReadFault::EndOutside, s, endAt);
  // A record of another class is skipped whole (case-insensitive compare), and the empty blob map
  // makes each read give its default.
  if (!EqualsNoCase(name, Object->ClassName())) {
    s.Seek(end);
    return;
  }
  uint32_t count;
  if (!s.ReadU32(count)) ReadError(TZmReadFault::HeaderCut, s, start);
  for (uint32_t i = 0; i < count; ++i) {
    std::string prop = ReadText(s);
    if (frame) frame->Property = prop;
    const size_t lenAt = s.Position();
    uint32_t len;
    if (!s.ReadU32(len)) ReadError(TZmReadFault::PropertyCut, s, lenAt);
    if (len > s.Remaining()) ReadError(TZmReadFault::PropertyCut, s, lenAt);
    TZmStream blob;
    blob.Buffer().assign(s.Data() + s.Position(), s.Data() + s.Position() + len);
    // The blob's Origin is the absolute position of its first byte, so errors inside it report
    // file offsets.
    if (s.Origin != TZmStream::kNoOrigin) blob.Origin = s.Origin + s.Position();
    s.Seek(s.Position() + len);
    // Keys collide regardless of case; the value is replaced while the map keeps the spelling of
    // the first key.
    Blobs.insert_or_assign(prop, std::move(blob));  // the last entry of a name wins
  }
  if (frame) frame->Property.clear();  // the record as a whole ran over
  if (s.Position() > end) ReadError(TZmReadFault::RecordPastEnd, s, end);
  if (!frame) return;
  // The first naming property that holds a non-empty readable string names the frame; a string
  // blob needs a tag plus a 4-byte length, hence 5.
  for (const char* naming : kNamingProperties) {
    auto it = Blobs.find(naming);
    if (it == Blobs.end() || it->second.Size() < 5 || it->second.Data()[0] != tagString) continue;
    TZmStream text(it->second.Buffer());
    text.Seek(1);
    try {
      frame->Name = ReadText(text);
    } catch (const EZmStreamError&) {
      frame->Name.clear();  // said when the property itself is read
    }
    if (!frame->Name.empty()) break;
  }
}

// Writes the header with a placeholder end, then patches it with the stream's size after all
// blobs, so the end is an absolute offset within this stream. Blobs come out in case-insensitive
// name order, not call order.
void TZmSerialization::Flush()
{
  if (Mode != Write) return;
  TZmStream& s = *Stream;
  WriteText(s, Object->ClassName());
  size_t p = s.Position();
  s.WriteU32(0);
  s.WriteU32(static_cast<uint32_t>(Blobs.size()));
  for (auto& [name, blob] : Blobs) {
    WriteText(s, name);
    s.WriteU32(static_cast<uint32_t>(blob.Size()));
    s.Write(blob.Bytes());
  }
  // Patching may move the position, so it is set back to the end for the next append.
  s.PatchU32(p, static_cast<uint32_t>(s.Size()));
  s.SeekEnd();
}

// operator[] adds an empty blob when the name is missing; the seek lets every reader start at the
// tag.
TZmStream& TZmSerialization::BlobForRead(const std::string& name)
{
  if (Mode == Read) NowReading(name);
  TZmStream& b = Blobs[name];
  b.Seek(0);
  return b;
}

TZmStream& TZmSerialization::BlobForWrite(const std::string& name)
{
  // Names that differ only in case are one property; the later writer wins
  // and also gives the stored spelling.
  auto it = Blobs.find(name);
  if (it != Blobs.end()) Blobs.erase(it);
  return Blobs[name];
}

// When reading, the buffer is zeroed first, so an absent property, a wrong tag or a blob shorter
// than width + 1 yields zeros; bytes past width are ignored.
void TZmSerialization::SerializeValue(const char* name, void* buffer, size_t width, uint8_t tag)
{
  if (Mode == Write) {
    TZmStream& b = BlobForWrite(name);
    b.WriteU8(tag);
    b.Write(buffer, width);
    return;
  }
  std::memset(buffer, 0, width);
  auto it = Blobs.find(name);
  if (it == Blobs.end()) return;
  const TZmStream& b = it->second;
  if (b.Size() >= width + 1 && b.Data()[0] == tag) std::memcpy(buffer, b.Data() + 1, width);
}

// Values are little-endian in the blob; convert through bytes so the code
// does not depend on the host's byte order.
template <typename T>
static void SerializeScalar(TZmSerialization& s, const char* name, T& v, uint8_t tag)
{
  // int32 -2 becomes u = 0xFFFFFFFE and then the bytes FE FF FF FF.
  uint8_t bytes[sizeof(T)];
  using U = std::make_unsigned_t<T>;
  U u = static_cast<U>(v);
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(u >> (8 * i));
  s.SerializeValue(name, bytes, sizeof(T), tag);
  // SerializeValue has overwritten bytes (with zeros when absent), so a missing property reads as
  // 0.
  if (s.Reading()) {
    U r = 0;
    for (size_t i = 0; i < sizeof(T); ++i) r = static_cast<U>(r | (static_cast<U>(bytes[i]) << (8 * i)));
    v = static_cast<T>(r);
  }
}

void TZmSerialization::SerializeInt8(const char* name, int8_t& v) { SerializeScalar(*this, name, v, tagInt8); }
void TZmSerialization::SerializeInt32(const char* name, int32_t& v) { SerializeScalar(*this, name, v, tagInt32); }
void TZmSerialization::SerializeUInt8(const char* name, uint8_t& v) { SerializeScalar(*this, name, v, tagUInt8); }
void TZmSerialization::SerializeUInt16(const char* name, uint16_t& v) { SerializeScalar(*this, name, v, tagUInt16); }
void TZmSerialization::SerializeUInt32(const char* name, uint32_t& v) { SerializeScalar(*this, name, v, tagUInt32); }
void TZmSerialization::SerializeColor(const char* name, uint32_t& v) { SerializeScalar(*this, name, v, tagColor); }

// Four int32 values in the order Left, Top, Right, Bottom, each little-endian through PutU32, 16
// bytes in all.
void TZmSerialization::SerializeRect(const char* name, TZmRectValue& v)
{
  uint8_t bytes[16];
  int32_t* f[4] = {&v.Left, &v.Top, &v.Right, &v.Bottom};
  for (int i = 0; i < 4; ++i) PutU32(bytes + 4 * i, static_cast<uint32_t>(*f[i]));
  SerializeValue(name, bytes, 16, tagRect);
  if (Reading())
    for (int i = 0; i < 4; ++i) *f[i] = static_cast<int32_t>(GetU32(bytes + 4 * i));
}

void TZmSerialization::SerializeString(const char* name, std::string& v)
{
  if (Mode == Write) {
    // Nothing is written for an empty string; on read an absent blob gives an empty string, so the
    // round trip holds.
    if (v.empty()) return;
    TZmStream& b = BlobForWrite(name);
    b.WriteU8(tagString);
    WriteText(b, v);
    return;
  }
  v.clear();
  auto it = Blobs.find(name);
  if (it == Blobs.end()) return;
  TZmStream& b = it->second;
  // A blob shorter than tag plus length, or with another tag, leaves the string empty without an
  // error.
  if (b.Size() < 5 || b.Data()[0] != tagString) return;
  NowReading(name);
  b.Seek(1);
  v = ReadText(b);
}

// Unlike the other reads, an absent or mistagged font leaves v unchanged, and v is replaced only
// after every field has been read.
void TZmSerialization::SerializeFont(const char* name, TZmFontValue& v)
{
  if (Mode == Write) {
    TZmStream& b = BlobForWrite(name);
    b.WriteU8(tagFont);
    std::u16string u = Utf8ToUtf16(v.Name);
    b.WriteU32(static_cast<uint32_t>(u.size() + 1));
    for (char16_t c : u) b.WriteU16(c);
    b.WriteU16(0);
    b.WriteI32(v.Size);
    b.WriteU8(v.Charset);
    b.WriteU8(v.Style);
    return;
  }
  auto it = Blobs.find(name);
  if (it == Blobs.end()) return;
  TZmStream& b = it->second;
  if (b.Size() < 5 || b.Data()[0] != tagFont) return;
  NowReading(name);
  b.Seek(1);
  uint32_t n;
  // The size check above ensures the four length bytes exist.
  b.ReadU32(n);
  // Offset 1 is the length field right after the tag.
  if (n > b.Remaining() / 2) ReadError(TZmReadFault::TextCut, b, 1);
  std::u16string u;
  for (uint32_t i = 0; i < n; ++i) {
    uint16_t c;
    b.ReadU16(c);
    u.push_back(c);
  }
  // The count includes the terminating zero; a name without one keeps every unit.
  if (!u.empty() && u.back() == 0) u.pop_back();
  TZmFontValue f;
  f.Name = Utf16ToUtf8(u);
  const size_t rest = b.Position();
  // Size, Charset and Style must follow the name; otherwise ValueCut points at where they should
  // start.
  if (!b.ReadI32(f.Size) || !b.ReadU8(f.Charset) || !b.ReadU8(f.Style)) ReadError(TZmReadFault::ValueCut, b, rest);
  v = f;
}

// Layout is tag, u32 length, bytes; an empty stream writes no blob at all.
static void WriteBlock(TZmSerialization& s, const char* name, const TZmStream& v, uint8_t tag)
{
  if (v.Empty()) return;
  TZmStream& b = s.BlobForWrite(name);
  b.WriteU8(tag);
  b.WriteU32(static_cast<uint32_t>(v.Size()));
  b.Write(v.Bytes());
}

// False when the blob is absent or has another tag. The data starts at offset 5, after the tag and
// length, and Origin moves by the same 5 so that error offsets inside still match the file;
// kNoOrigin stays kNoOrigin.
static bool ReadBlock(TZmSerialization::Bag& blobs, const char* name, TZmStream& v, uint8_t tag)
{
  auto it = blobs.find(name);
  if (it == blobs.end()) return false;
  TZmStream& b = it->second;
  if (b.Size() < 5 || b.Data()[0] != tag) return false;
  NowReading(name);
  b.Seek(1);
  uint32_t len;
  b.ReadU32(len);
  if (len > b.Remaining()) ReadError(TZmReadFault::PropertyCut, b, 1);
  v.Buffer().assign(b.Data() + 5, b.Data() + 5 + len);
  v.Origin = b.Origin == TZmStream::kNoOrigin ? b.Origin : b.Origin + 5;
  v.Seek(0);
  return true;
}

void TZmSerialization::SerializeMemory(const char* name, TZmStream& v)
{
  if (Mode == Write) {
    WriteBlock(*this, name, v, tagMemory);
    return;
  }
  // Cleared first, so an absent memory property reads as empty.
  v.Clear();
  ReadBlock(Blobs, name, v, tagMemory);
}

void TZmSerialization::SerializeStream(const char* name, TZmStream& v)
{
  if (Mode == Write) {
    WriteBlock(*this, name, v, tagStream);
    return;
  }
  // Read into a temporary, so v keeps its content when the property is absent or the read throws.
  TZmStream tmp;
  if (ReadBlock(Blobs, name, tmp, tagStream)) v = std::move(tmp);
}

// With a null sub nothing is written or read. The nested record follows the tag, and its end
// counts from the blob's start, tag included, which is what the nested read checks against.
void TZmSerialization::SerializeObject(const char* name, TZmPersistent* sub)
{
  if (!sub) return;
  if (Mode == Write) {
    TZmStream& b = BlobForWrite(name);
    b.WriteU8(tagObject);
    SerializeObjectTo(sub, Write, b);  // End counts from the start of the blob
    return;
  }
  auto it = Blobs.find(name);
  if (it == Blobs.end()) return;
  TZmStream& b = it->second;
  if (b.Size() < 5 || b.Data()[0] != tagObject) return;
  NowReading(name);
  b.Seek(1);
  SerializeObjectTo(sub, Read, b);
}

void SerializeObjectTo(TZmPersistent* object, int32_t mode, TZmStream& stream)
{
  if (mode == TZmSerialization::Read) {
    // Pushes a frame that is popped on return or on an exception; Read mode needs no Flush, while
    // Write mode needs it after Serialize has filled the blobs.
    TReadScope reading;
    TZmSerialization s(object, &stream, mode);
    object->Serialize(s);
    return;
  }
  TZmSerialization s(object, &stream, mode);
  object->Serialize(s);
  s.Flush();
}

// A later registration under the same name, ignoring case, replaces the earlier one.
void RegisterClass(const char* name, TZmClassFactory factory) { Registry()[name] = factory; }

TZmClassFactory GetClass(std::string_view name)
{
  auto& r = Registry();
  auto it = r.find(std::string(name));
  return it == r.end() ? nullptr : it->second;
}

// Layout: owner class name, i32 count, then the records back to back.
void WriteObjectList(TZmStream& out, std::string_view ownerClass, const std::vector<TZmPersistent*>& items)
{
  WriteText(out, ownerClass);
  out.WriteI32(static_cast<int32_t>(items.size()));
  for (TZmPersistent* p : items) SerializeObjectTo(p, TZmSerialization::Write, out);
}

bool ReadObjectListHeader(TZmStream& in, std::string_view ownerClass, int32_t& count)
{
  // Always rewinds, so a list must start at the beginning of the stream. The owner is compared
  // case-sensitively, unlike class names, and count is read even when it does not match.
  in.Seek(0);
  std::string owner = ReadText(in);
  const size_t at = in.Position();
  if (!in.ReadI32(count)) ReadError(TZmReadFault::HeaderCut, in, at);
  return owner == ownerClass;
}

void ReadTypedList(TZmStream& in, std::string_view ownerClass, const std::function<void()>& clear,
                   const std::function<TZmPersistent*()>& create)
{
  int32_t count;
  // An empty stream or a wrong owner leaves the list uncleared. A negative count reads nothing,
  // and the object from create is neither kept nor freed here.
  if (in.Empty() || !ReadObjectListHeader(in, ownerClass, count)) return;
  clear();
  for (int32_t i = 0; i < count; ++i) {
    TZmPersistent* child = create();
    SerializeObjectTo(child, TZmSerialization::Read, in);
  }
}

int ReadPolymorphicList(TZmStream& in, std::string_view ownerClass, const std::function<void()>& clear,
                        const std::function<bool(TZmPersistent*)>& accept)
{
  int32_t count;
  if (in.Empty() || !ReadObjectListHeader(in, ownerClass, count)) return 0;
  clear();
  for (int32_t i = 0; i < count; ++i) {
    size_t at = in.Position();
    // Peeks at the class name and seeks back, so the record's own header is read again by
    // SerializeObjectTo.
    std::string cls = ReadText(in);
    in.Seek(at);
    TZmClassFactory make = GetClass(cls);
    // An unknown class stops the read and returns how many records were left: count 5 with an
    // unknown class at i = 2 returns 3.
    if (!make) return count - i;
    std::unique_ptr<TZmPersistent> child(make());
    SerializeObjectTo(child.get(), TZmSerialization::Read, in);
    // Accepted objects are released to the caller; rejected ones are deleted when child goes out
    // of scope.
    if (accept(child.get())) child.release();
  }
  return 0;
}
