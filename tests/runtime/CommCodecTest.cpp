// The engine's byte work as tables: check programs over replies, reply maps
// into the register memory, and every write encoding into a frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Crc16.h"
#include "runtime/Runtime.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies each character as a byte, with no terminator. A string built with an explicit length
// keeps its zero bytes.
Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Appends the CRC low byte first, the order the Modbus RTU frames below expect.
Bytes WithCrc(Bytes b)
{
  const uint16_t crc = Crc16(b);
  b.push_back(static_cast<uint8_t>(crc));
  b.push_back(static_cast<uint8_t>(crc >> 8));
  return b;
}

// a is taken by value, so the caller's vector is left as it was.
Bytes Cat(Bytes a, const Bytes& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Printable ASCII stays as it is, and every other byte shows as its decimal value in angle
// brackets, so failures print binary frames legibly. The bytes 0x02 'A' show as "<2>A".
std::string Show(const Bytes& b)
{
  std::string s;
  for (uint8_t c : b) s += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "<" + std::to_string(c) + ">";
  return s;
}

// The shipped check programs.
const std::vector<uint32_t> kRtu = {0xFC000002, 0, 0, 0xF1000002, 0, 2, 0x42000002};
const std::vector<uint32_t> kAscii = {0xFC000004, 1, 1, 0xF1000003, 1, 4, 0x20000004};
const std::vector<uint32_t> kHeader163 = {0xFD000001, 0, 0xA3, 0xF1000001, 1, 1, 0x21000001};
// Its cases accept a reply of exactly 75, 33, 5 and reject the same reply with one more byte.
const std::vector<uint32_t> k7533 = {0xFE000003, 0, 0x0005214B, 0xF1000004, 1, 2, 0x21000001};

}  // namespace

TEST(CheckReply, ProgramsOverReplies)
{
  // A Modbus read of one holding register at address 9 from station 1, and a reply with the two
  // data bytes 0 and 42.
  const Bytes rtuRequest = WithCrc({1, 3, 0, 9, 0, 1});
  const Bytes rtuReply = WithCrc({1, 3, 2, 0, 42});
  // The same request in ASCII. The LRC is the two's complement of the byte sum: 01+03+00+09+00+01
  // = 0x0E gives F2. The reply below sums to 0x0D and ends in F3.
  const Bytes asciiRequest = B(":010300090001F2\r\n");
  Bytes changed = rtuReply;
  // Flipping one bit of the data byte leaves the CRC stale, so the reply must fail.
  changed[4] ^= 1;
  struct Case {
    const char* what;
    std::vector<uint32_t> program;
    uint8_t ack, nak;
    Bytes request, reply;
    bool passes;
  } cases[] = {
      {"RTU reply", kRtu, 0, 0, rtuRequest, rtuReply, true},
      {"RTU reply, a byte changed", kRtu, 0, 0, rtuRequest, changed, false},
      {"RTU reply, CRC wrong", kRtu, 0, 0, rtuRequest, Bytes{1, 3, 2, 0, 42, 0, 0}, false},
      {"RTU exception reply", kRtu, 0, 0, rtuRequest, WithCrc({1, 0x83, 2}), false},
      {"RTU reply of another station", kRtu, 0, 0, rtuRequest, WithCrc({2, 3, 2, 0, 42}), false},
      // Kinds 1 and 2 also take the checksum one position earlier.
      {"RTU reply with a byte after its CRC", kRtu, 0, 0, rtuRequest, Cat(rtuReply, {0x55}), true},
      {"RTU reply cut to one byte", kRtu, 0, 0, rtuRequest, Bytes{1}, false},
      {"empty reply", kRtu, 0, 0, rtuRequest, Bytes{}, false},
      {"ASCII reply", kAscii, 0, 0, asciiRequest, B(":0103020007F3\r\n"), true},
      {"ASCII reply, lower-case LRC", kAscii, 0, 0, asciiRequest, B(":010302000Af0\r\n"), true},
      {"ASCII reply, LRC wrong", kAscii, 0, 0, asciiRequest, B(":0103020007F4\r\n"), false},
      {"ASCII exception reply", kAscii, 0, 0, asciiRequest, B(":018302" "7A\r\n"), false},
      {"acknowledgement", {}, 6, 0x15, {}, Bytes{6}, true},
      {"refusal where an ack is defined", {}, 6, 0x15, {}, Bytes{0x15}, false},
      {"refusal where only a nak is defined", {}, 0, 0x15, {}, Bytes{0x15}, true},
      {"header 163 reply", kHeader163, 0, 0, {}, Bytes{0xA3, 1, 2, 3}, true},
      {"header 163 reply, wrong header", kHeader163, 0, 0, {}, Bytes{0xA2, 1, 2, 3}, false},
      {"header 163 reply, sum one byte early", kHeader163, 0, 0, {}, Bytes{0xA3, 1, 2, 3, 9}, true},
      // 0xFE accepts its exact bytes at once, before the checksum words.
      {"75 33 5 answered by itself", k7533, 0, 0, {}, Bytes{75, 33, 5}, true},
      {"75 33 5 and one more byte", k7533, 0, 0, {}, Bytes{75, 33, 5, 0}, false},
      {"no word rejects", {0x12345678, 0x00000001}, 0, 0, {}, Bytes{1, 2}, true},
      {"0xFA accepts at once", {0xFA000001, 1, 0x42, 0xFD000001, 0, 0x99}, 0, 0, {}, Bytes{0, 0x42}, true},
      {"0xFA skipped, 0xFD rejects", {0xFA000001, 1, 0x42, 0xFD000001, 0, 0x99}, 0, 0, {}, Bytes{0, 0x43}, false},
      {"0xFB counts from the end", {0xFB000001, 3, 0x03}, 0, 0, {}, B("\x02" "AB" "\x03" "CD"), true},
      {"0xFB before the start", {0xFB000001, 9, 0x03}, 0, 0, {}, B("\x02" "AB" "\x03" "CD"), false},
      {"0xFD past the end", {0xFD000002, 3, 0x3030}, 0, 0, {}, B("@00"), false},
      {"0xFC past the request", {0xFC000002, 5, 0}, 0, 0, B("@01"), B("@01"), false},
      {"0xF1 range past the start", {0xF1000001, 5, 0, 0x21000001}, 0, 0, {}, Bytes{1, 2}, false},
      {"program cut in its operands", {0xFD000008, 0, 0x30303030}, 0, 0, {}, B("00000000"), false},
      {"0x41 low byte first", {0xF1000007, 0, 2, 0x41000002}, 0, 0, {}, Bytes{1, 2, 3, 6, 0}, true},
      {"0x41 wrong order", {0xF1000007, 0, 2, 0x41000002}, 0, 0, {}, Bytes{1, 2, 3, 0, 6}, false},
      {"0x20 beyond the reply", {0xF1000003, 0, 0, 0x20000009}, 0, 0, {}, B("0102"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With an empty program the result rests on the ack and nak bytes alone. A nak fails only
    // where an ack byte is also defined.
    EXPECT_EQ(CheckReply(c.program, c.ack, c.nak, c.request, c.reply), c.passes) << Show(c.reply);
  }
}

TEST(StoreReply, MapsIntoTheRegisterMemory)
{
  // Two registers, 0x1234 and 0x5678, after a three-byte header: nine bytes with the CRC.
  const Bytes rtu = WithCrc({1, 3, 4, 0x12, 0x34, 0x56, 0x78});  // 9 bytes
  // The first map word holds the data start in its low half and, when nonzero, the exact reply
  // length in its high half: 9 passes, 8 and 10 fail, and 3 alone stores any length. Destinations
  // count in bits, so 0x10 is bit 16, memory byte 2.
  struct Case {
    const char* what;
    std::vector<uint32_t> map;
    Bytes reply;
    bool stores;
    Bytes memory;  // bytes 0..7 afterwards (memory starts as 0xEE)
  } cases[] = {
      {"two words high byte first", {3 | (9u << 16), 0xF0000002, 0x42000010}, rtu, true,
       {0xEE, 0xEE, 0x34, 0x12, 0x78, 0x56, 0xEE, 0xEE}},
      {"read-only marker is not part of the address", {3, 0x42800010}, rtu, true,
       {0xEE, 0xEE, 0x34, 0x12, 0xEE, 0xEE, 0xEE, 0xEE}},
      {"required length, one byte short", {3 | (9u << 16), 0xF0000002, 0x42000010}, Bytes(rtu.begin(), rtu.end() - 1), false, {}},
      {"required length, one byte more", {3 | (9u << 16), 0xF0000002, 0x42000010}, Cat(rtu, {0}), false, {}},
      {"exception reply", {3 | (9u << 16), 0xF0000002, 0x42000010}, WithCrc({1, 0x83, 2}), false, {}},
      {"data start at the reply's end", {9, 0x42000000}, rtu, false, {}},
      {"second item past the end, nothing stored", {3, 0xF0000004, 0x42000000}, rtu, false, {}},
      {"two words low byte first", {3, 0xF0000002, 0x43000000}, rtu, true, {0x12, 0x34, 0x56, 0x78, 0xEE, 0xEE, 0xEE, 0xEE}},
      {"ten bits from bit 3", {0, 0xF000000A, 0x14000003}, Bytes{0xA5, 0x02}, true, {0x2E, 0xF5, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
      {"bits from hex pairs", {1, 0xF0000010, 0x16000000}, B(":A55A"), true, {0xA5, 0x5A, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
      {"a hex digit per bit, b is set", {0, 0xF0000004, 0x10000000}, B("b00F"), true, {0xE9, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
      {"hex bytes and bytes with a skip", {0, 0xF0000002, 0x20000000, 0xF0000002, 0x22000010}, Cat(B("1A2b"), Bytes{7, 0, 9, 0}), true,
       {0x1A, 0x2B, 7, 9, 0xEE, 0xEE, 0xEE, 0xEE}},
      {"four hex digits, lower case", {0, 0x40000000}, B("1a2B"), true, {0x2B, 0x1A, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
      {"hex pairs low byte first", {0, 0x41000000}, B("3412"), true, {0x34, 0x12, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
      {"five decimal characters", {0, 0xF0000003, 0x44000000}, B("-001200123" "1.5  "), true,
       {0xF4, 0xFF, 123, 0, 15, 0, 0xEE, 0xEE}},
      {"decimal numbers with separators", {0, 0xF0000002, 0x46000000, 0x86000020}, B("123,-7;70000 "), true,
       {123, 0, 0xF9, 0xFF, 0x70, 0x11, 0x01, 0x00}},
      {"eight hex digits", {0, 0x80000000}, B("89ABcdef"), true, {0xEF, 0xCD, 0xAB, 0x89, 0xEE, 0xEE, 0xEE, 0xEE}},
      {"hex pairs lowest byte first", {0, 0x81000000}, B("EFCDAB89"), true, {0xEF, 0xCD, 0xAB, 0x89, 0xEE, 0xEE, 0xEE, 0xEE}},
      {"four bytes highest first", {0, 0x82000000}, Bytes{0x89, 0xAB, 0xCD, 0xEF}, true, {0xEF, 0xCD, 0xAB, 0x89, 0xEE, 0xEE, 0xEE, 0xEE}},
      {"low word first, each high byte first", {0, 0x87000000}, Bytes{0xCD, 0xEF, 0x89, 0xAB}, true,
       {0xEF, 0xCD, 0xAB, 0x89, 0xEE, 0xEE, 0xEE, 0xEE}},
      {"destination past the memory", {0, 0x42000000 + 8 * 15}, Bytes{1, 2}, false, {}},
      {"repeat far past the memory", {0, 0xF0FFFFFF, 0x14000000}, Bytes(40, 0), false, {}},
      {"unknown tag", {0, 0x99000000}, Bytes{1, 2}, false, {}},
      {"a one-word map stores nothing", {0}, Bytes{1, 2}, true, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
  };
  // The destination 8 * 15 is bit 120, byte 15, so a two-byte word there would end at byte 17 of
  // 16 and is refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Memory is sixteen bytes of 0xEE. In the ten-bit case the reply gives 0x2A5, placed from bit
    // 3. Its low five bits 00101 over bits 3 to 7 of 0xEE give 0x2E. The next five bits 10101 over
    // bits 0 to 4 of byte 1 give 0xF5.
    Bytes memory(16, 0xEE);
    const Bytes before = memory;
    bool changed = false;
    // A refused map stores nothing at all, even where earlier items would fit, as the case with
    // its second item past the end shows.
    EXPECT_EQ(StoreReply(c.map, c.reply, memory, &changed), c.stores) << Show(c.reply);
    if (!c.stores) {
      EXPECT_EQ(memory, before);  // a refused reply changes nothing
      EXPECT_FALSE(changed);
      continue;
    }
    EXPECT_EQ(Bytes(memory.begin(), memory.begin() + 8), c.memory);
    // The changed flag must match whether any byte differs, so storing bytes equal to those
    // already there leaves it false.
    EXPECT_EQ(changed, memory != before);
  }
}

TEST(CompleteWriteFrame, EveryEncoding)
{
  // Each case makes a map of a repeat word with the count, then the tag in the top byte placing at
  // byte 0. A "." marks frame bytes the write must leave alone.
  struct Case {
    uint32_t tag, count, value;
    std::string frame;     // before ("." fills)
    std::string expected;  // after; empty: the write is abandoned
  } cases[] = {
      {0x10, 3, 0b101, "....", "101."},
      {0x12, 2, 0b01, "..", "78"},
      {0x13, 2, 0b01, "..", "10"},
      {0x15, 2, 0b01, "..", "34"},
      {0x1A, 2, 0b01, "..", "\xFF" + std::string(1, '\0')},
      {0x1B, 2, 0b01, "..", "SR"},
      {0x1C, 2, 0b01, "..", "\x10\x0F"},
      {0x1D, 2, 0b01, "..", "DE"},
      {0x1E, 2, 0b01, "....", "STRS"},
      {0x91, 2, 0b01, "..", "on"},
      {0x17, 2, 0b01, "........", "FF000000"},
      {0x18, 1, 1, ".....", std::string(1, '\0') + "...."},
      {0x18, 1, 0, "....\x0F", "\x01...\xF0"},
      {0x14, 10, 0x2A5, "...", "\xA5\x02."},
      {0x16, 10, 0x2A5, "....", "A502"},
      {0x19, 20, 0x000F1234, "........", "34120F00"},
      {0x92, 1, 1, "FF00", "00FF"},
      {0x92, 1, 0, "FF00", "FF00"},
      {0x92, 1, 0, "0000", "FFFF"},
      {0x20, 3, 0x00563412, "......", "123456"},
      {0x21, 3, 0x00563412, "...", "\x12\x34\x56"},
      {0x40, 2, 0x0002ABCD, "........", "ABCD0002"},
      {0x41, 1, 0xABCD, "....", "CDAB"},
      {0x42, 1, 0xABCD, "..", "\xAB\xCD"},
      {0x43, 1, 0xABCD, "..", "\xCD\xAB"},
      {0x44, 1, static_cast<uint32_t>(-12), ".....", "-0012"},
      {0x44, 1, 123, ".....", "00123"},
      {0x44, 1, static_cast<uint32_t>(-12345), ".....", ""},  // six characters do not fit five
      {0x4C, 1, 65535, ".....", "65535"},
      {0x45, 1, 0x1234, "....", std::string("\x34\0\x12\0", 4)},
      {0x80, 1, 0x89ABCDEF, "........", "89ABCDEF"},
      {0x81, 1, 0x89ABCDEF, "........", "EFCDAB89"},
      {0x82, 1, 0x89ABCDEF, "....", "\x89\xAB\xCD\xEF"},
      {0x87, 1, 0x89ABCDEF, "....", "\xCD\xEF\x89\xAB"},
      {0x85, 1, static_cast<uint32_t>(-5), "...........", "-0000000005"},
      {0x40, 2, 1, "......", ""},  // the second value would end past the frame
      {0x77, 1, 1, "....", ""},    // no such encoding
  };
  // Tag 0x10 writes one character per bit, bit 0 first: 0b101 gives "101". Tag 0x40 writes four
  // hex digits per value, low 16 bits first: 0x0002ABCD gives "ABCD0002". Tag 0x44 writes five
  // signed characters, so -12 becomes "-0012", and -12345 needs six.
  for (const Case& c : cases) {
    // Tag and value are traced in hex, the way the cases are written.
    SCOPED_TRACE(testing::Message() << std::hex << "tag 0x" << c.tag << " value 0x" << c.value);
    Bytes frame = B(c.frame);
    const std::vector<uint32_t> map = {0xF0000000 + c.count, c.tag << 24};
    const bool done = CompleteWriteFrame(frame, map, c.value);
    // An empty expected frame means the call must return false, and the frame is then not
    // compared.
    EXPECT_EQ(done, !c.expected.empty());
    if (done) {
      EXPECT_EQ(Show(frame), Show(B(c.expected)));
    }
  }
}

TEST(CompleteWriteFrame, ChecksumsAndFixedBytes)
{
  // Modbus RTU, one register: the value high byte first, the CRC low byte first.
  Bytes frame = {1, 6, 0, 9, 0, 0, 0, 0};
  // The value goes high byte first at byte 4. The checksum, taken over bytes 0 to 5, goes at byte
  // 6, giving the frame WithCrc builds.
  ASSERT_TRUE(CompleteWriteFrame(frame, std::vector<uint32_t>{0x42000004, 0xF1000002, 0, 6, 0x42000006}, 0x1234));
  EXPECT_EQ(frame, WithCrc({1, 6, 0, 9, 0x12, 0x34}));
  // Modbus ASCII: the LRC of the characters after ":" as a hex pair.
  Bytes ascii = B(":01060009....??\r\n");
  // The four hex digits of 0x00FF go at byte 9, and the LRC of bytes 1 to 12 goes as a hex pair at
  // byte 13. 01+06+00+09+00+FF = 0x10F, whose low byte 0x0F has the two's complement F1.
  ASSERT_TRUE(CompleteWriteFrame(ascii, std::vector<uint32_t>{0x40000009, 0xF1000003, 1, 13, 0x2000000D}, 0x00FF));
  EXPECT_EQ(Show(ascii), Show(B(":0106000900FFF1\r\n")));
  // A fixed byte, and a repeat count that stays for the following placements.
  Bytes fixed(6, 0);
  // Byte 5 gets 0xA4, the low byte of 0x1A4. The repeat of 2 then holds for both byte placements,
  // each writing 0x0201 low byte first, at bytes 0 and 2.
  ASSERT_TRUE(CompleteWriteFrame(fixed, std::vector<uint32_t>{0xF2000005, 0x1A4, 0xF0000002, 0x21000000, 0x21000002}, 0x0201));
  EXPECT_EQ(fixed, (Bytes{1, 2, 1, 2, 0, 0xA4}));
  // Malformed maps abandon the write.
  Bytes f(4, 0);
  for (const std::vector<uint32_t>& bad : std::vector<std::vector<uint32_t>>{
           {0xF1000001, 0, 5, 0x21000003},  // checksum range past the frame
           {0xF1000001, 2, 1, 0x21000003},  // range backwards
           {0xF1000001, 0, 3},              // cut off
           {0xF2000004, 1},                 // fixed byte past the frame
           {0xF2000001},                    // fixed byte without its value
           {0xF1000001, 0, 3, 0x21000004},  // checksum placed past the frame
       })
    EXPECT_FALSE(CompleteWriteFrame(f, bad, 0)) << bad[0];
}
