// Expressions: random expressions compiled by the compiler's parser and
// evaluated by the runtime, against a reference evaluation of the same
// expression tree; and the edges of the arithmetic.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

#include "base/Stream.h"
#include "compiler/Parser.h"
#include "runtime/Host.h"
#include "runtime/Runtime.h"

namespace {

// A runtime whose "image" is one expression program after the header.
struct Program {
  RtHost host;
  RtRuntime rt;
  Program() { rt.Platform = &host; }
  // Builds the image as a header, one word holding the count, then the words, and evaluates the
  // expression that starts right after the header; the returned flag is Evaluate's own result.
  bool Run(const std::vector<uint32_t>& words, int32_t& value)
  {
    std::vector<uint8_t> bytes(kRtHeaderBytes + 4 + 4 * words.size());
    PutU32(bytes.data() + kRtHeaderBytes, static_cast<uint32_t>(words.size()));
    for (size_t i = 0; i < words.size(); ++i) PutU32(bytes.data() + kRtHeaderBytes + 4 + 4 * i, words[i]);
    // The ROM size and the header's ImageLength are both set to this image's length, so the
    // evaluator's bound ends exactly at the last word.
    host.SetRom(static_cast<uint32_t>(bytes.size()));
    host.LoadImage(bytes);
    rt.Header.ImageLength = static_cast<uint32_t>(bytes.size());
    return Evaluate(rt, kRtHeaderBytes, value);
  }
};

// The constant marker is followed by one word holding the value, as the c lambda in the edge test
// writes it.
constexpr uint32_t kConst = 0x46000000;
// Operator numbers follow the tables below: Un takes 0 to 2 in kUnary order, Bin takes 0 to 17 in
// kBinary order.
uint32_t Un(uint32_t k) { return 0x01000000 | k; }
uint32_t Bin(uint32_t k) { return 0x02000000 | k; }

// One expression tree drives three things: its source text for the parser, the reference value and
// the expected stack depth.
struct Node {
  enum Kind { Register, Constant, Unary, Binary } K = Constant;
  // Type codes 1 to 7 index kCast and choose how Reference reads the register; 5 is the parser's
  // default.
  uint32_t Type = 5;  // register operand type code
  uint32_t Index = 0;  // LW index
  uint32_t Value = 0;  // constant
  uint32_t Op = 0;
  std::unique_ptr<Node> A, B;
};

const char* const kBinary[] = {"+", "-", "*", "/", "%", "==", "!=", "<", "<=", ">", ">=", "||", "&&", "&", "^", "|", "<<", ">>"};
const char* const kUnary[] = {"-", "!", "~"};
const char* const kCast[] = {"", "(BIT)", "(INT8S)", "(INT8U)", "(INT16S)", "(INT16U)", "(INT32S)", "(INT32U)"};

struct Generator {
  std::mt19937 rng;
  // Uniform over 0 to n-1, so n must be at least 1.
  uint32_t Pick(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng); }
  std::unique_ptr<Node> Make(int depth)
  {
    auto n = std::make_unique<Node>();
    // At depth 0 only leaves can be drawn; otherwise r 2 makes a unary node and 3 to 5 a binary
    // one, so half of the inner draws are binary.
    const uint32_t r = depth <= 0 ? Pick(2) : Pick(6);
    if (r == 0) {
      n->K = Node::Register;
      n->Index = Pick(8);
      // One register in four gets an explicit cast type from 1 to 7; the rest stay at the default
      // type 5.
      n->Type = Pick(4) == 0 ? 1 + Pick(7) : 5;
    } else if (r == 1) {
      n->K = Node::Constant;
      static const uint32_t edges[] = {0, 1, 2, 31, 32, 33, 255, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
      // One constant in three is a boundary value; the others fall in 0 to 999.
      n->Value = Pick(3) == 0 ? edges[Pick(10)] : Pick(1000);
    } else if (r == 2) {
      n->K = Node::Unary;
      n->Op = Pick(3);
      n->A = Make(depth - 1);
    } else {
      n->K = Node::Binary;
      n->Op = Pick(18);
      // Left operands stay shallow, right ones may nest deep: deep
      // programs need more stack than the panel has.
      n->A = Make(std::min(depth - 1, 2));
      n->B = Make(depth - 1);
    }
    return n;
  }
};

std::string Text(const Node& n)
{
  switch (n.K) {
    // A type-5 register is printed bare for odd indices and with "(INT16U)" for even ones, so the
    // parser sees both the default and the explicit spelling.
    case Node::Register: return std::string(n.Type == 5 && n.Index % 2 ? "" : kCast[n.Type]) + "LW" + std::to_string(n.Index);
    case Node::Constant: return std::to_string(n.Value);
    case Node::Unary: return std::string(kUnary[n.Op]) + "(" + Text(*n.A) + ")";
    default: return "(" + Text(*n.A) + " " + kBinary[n.Op] + " " + Text(*n.B) + ")";
  }
}

// The reference: signed 32-bit two's complement, written independently of
// the runtime.
int32_t Reference(const Node& n, const std::array<uint8_t, 1024>& mem)
{
  // Keeps the low 32 bits of a 64-bit result and reinterprets them as signed, e.g. 0x80000000
  // becomes INT32_MIN.
  auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v & 0xFFFFFFFF)); };
  switch (n.K) {
    case Node::Register: {
      // Registers lie two bytes apart and are read low byte first; the 32-bit types also take the
      // next register's two bytes.
      const size_t at = 2 * n.Index;
      const uint32_t u32 = mem[at] | mem[at + 1] << 8 | uint32_t(mem[at + 2]) << 16 | uint32_t(mem[at + 3]) << 24;
      switch (n.Type) {
        case 1: return mem[at] & 1;
        case 2: return static_cast<int8_t>(mem[at]);
        case 3: return mem[at];
        case 4: return static_cast<int16_t>(u32 & 0xFFFF);
        case 5: return static_cast<int32_t>(u32 & 0xFFFF);
        default: return static_cast<int32_t>(u32);
      }
    }
    case Node::Constant: return static_cast<int32_t>(n.Value);
    case Node::Unary: {
      const int64_t a = Reference(*n.A, mem);
      return n.Op == 0 ? wrap(-a) : n.Op == 1 ? a == 0 : wrap(~a);
    }
    default: break;
  }
  const int64_t f = Reference(*n.A, mem), e = Reference(*n.B, mem);
  switch (n.Op) {
    case 0: return wrap(f + e);
    case 1: return wrap(f - e);
    case 2: return wrap(f * e);
    // A zero divisor gives INT32_MAX for division and 0 for the remainder. INT32_MIN / -1 is 2^31
    // in 64 bits, which wraps back to INT32_MIN.
    case 3: return e == 0 ? 0x7FFFFFFF : wrap(f / e);
    case 4: return e == 0 ? 0 : wrap(f % e);
    case 5: return f == e;
    case 6: return f != e;
    case 7: return f < e;
    case 8: return f <= e;
    case 9: return f > e;
    case 10: return f >= e;
    case 11: return f || e;
    case 12: return f && e;
    case 13: return wrap(f & e);
    case 14: return wrap(f ^ e);
    case 15: return wrap(f | e);
    // Shifting by multiplying in 64 bits avoids shifting a negative value; with a count of 33 only
    // 1 is used, so 1 << 33 gives 2.
    case 16: return wrap(f * (int64_t(1) << (e & 31)));
    default: {
      const int64_t n2 = e & 31;
      // For -7 >> 1 this is -((7 - 1) >> 1) - 1 = -4, which is floor(-3.5).
      return wrap(f >= 0 ? f >> n2 : -((-f - 1) >> n2) - 1);  // rounds toward minus infinity
    }
  }
}

// The stack a postfix program needs: the left value stays pushed while the right side runs, so (1
// + (2 + 3)) needs max(1, 1 + max(1, 2)) = 3 slots.
int32_t Depth(const Node& n)
{
  if (n.K == Node::Unary) return Depth(*n.A);
  if (n.K == Node::Binary) return std::max(Depth(*n.A), 1 + Depth(*n.B));
  return 1;
}

}  // namespace

TEST(Evaluate, RandomExpressionsAgreeWithTheParsersProgram)
{
  Generator gen{std::mt19937(20240601)};
  Program p;
  int parsed = 0, tooDeep = 0;
  for (int round = 0; round < 3000; ++round) {
    // Target depths cycle from 1 to 12, so some trees go past the eight-value stack.
    const std::unique_ptr<Node> tree = gen.Make(1 + round % 12);
    const std::string text = Text(*tree);
    SCOPED_TRACE(text);
    wxParser parser(text, 4);  // INT16U by default
    ASSERT_TRUE(parser.Parse()) << parser.ErrorText();
    for (size_t i = 0; i < parser.OperandCount(); ++i) {
      const std::string& name = parser.OperandName(i);
      const uint32_t index = static_cast<uint32_t>(std::stoul(name.substr(2)));
      // Each operand's index is taken from the digits after "LW" and bound to a word built from
      // the operand's type and that index.
      parser.SetOperandValue(i, 0x20000000 | (parser.OperandType(i) << 24) | (16 * index));
    }
    ASSERT_TRUE(parser.Finish());
    std::mt19937 fill(static_cast<uint32_t>(round));
    // The registers are refilled from a generator seeded with the round, so a failing round can be
    // reproduced.
    for (uint8_t& b : p.rt.Registers) b = static_cast<uint8_t>(fill());
    int32_t value = 0;
    const bool ok = p.Run(parser.Program, value);
    EXPECT_EQ(parser.StackDepth(), Depth(*tree));
    // A tree that needs more than eight stack slots has to be refused; the edge test shows that
    // eight values fit and nine do not.
    if (Depth(*tree) > 8) {
      EXPECT_FALSE(ok);
      ++tooDeep;
      continue;
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(value, Reference(*tree, p.rt.Registers));
    ++parsed;
  }
  // Both kinds of tree must really occur, so the test cannot pass on just one of them.
  EXPECT_GT(parsed, 2000);
  EXPECT_GT(tooDeep, 0);
}

TEST(Evaluate, ArithmeticEdgesWrapWithoutUndefinedBehaviour)
{
  const int32_t kMin = INT32_MIN;
  struct Case {
    const char* What;
    std::vector<uint32_t> Words;
    bool Ok;
    int32_t Value;
  };
  // c emits the constant marker followed by a value; join puts the pieces together in order.
  auto c = [](int32_t v) { return std::vector<uint32_t>{kConst, static_cast<uint32_t>(v)}; };
  auto join = [](std::vector<std::vector<uint32_t>> parts) {
    std::vector<uint32_t> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const Case cases[] = {
      {"INT_MIN / -1", join({c(kMin), c(-1), {Bin(3)}}), true, kMin},
      {"INT_MIN mod -1", join({c(kMin), c(-1), {Bin(4)}}), true, 0},
      {"-INT_MIN", join({c(kMin), {Un(0)}}), true, kMin},
      {"7 / 0", join({c(7), c(0), {Bin(3)}}), true, 0x7FFFFFFF},
      {"7 mod 0", join({c(7), c(0), {Bin(4)}}), true, 0},
      {"-7 / 2 truncates", join({c(-7), c(2), {Bin(3)}}), true, -3},
      {"-7 mod 2", join({c(-7), c(2), {Bin(4)}}), true, -1},
      {"-8 >> 1 is arithmetic", join({c(-8), c(1), {Bin(17)}}), true, -4},
      {"-1 << 31", join({c(-1), c(31), {Bin(16)}}), true, kMin},
      {"shift count & 31", join({c(1), c(33), {Bin(16)}}), true, 2},
      {"INT_MAX + 1 wraps", join({c(INT32_MAX), c(1), {Bin(0)}}), true, kMin},
      {"INT_MIN * -1 wraps", join({c(kMin), c(-1), {Bin(2)}}), true, kMin},
      {"signed comparison", join({c(-1), c(1), {Bin(7)}}), true, 1},
      {"~0", join({c(0), {Un(2)}}), true, -1},
      {"the last value counts", join({c(1), c(2)}), true, 2},
      {"empty program", {}, false, 0},
      {"binary without operands", join({c(1), {Bin(0)}}), false, 0},
      {"unary without operand", {Un(0)}, false, 0},
      {"constant marker at the end", {kConst}, false, 0},
      {"unknown operator", join({c(1), c(2), {Bin(18)}}), false, 0},
      {"unknown unary", join({c(1), {Un(3)}}), false, 0},
      {"unknown word", {0x30000000}, false, 0},
      {"nine values on the stack", join({c(1), c(1), c(1), c(1), c(1), c(1), c(1), c(1), c(1)}), false, 0},
      {"eight values fit", join({c(1), c(1), c(1), c(1), c(1), c(1), c(1), c(8)}), true, 8},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.What);
    Program p;
    // 12345 is a sentinel; the value is only checked when evaluation succeeds.
    int32_t v = 12345;
    EXPECT_EQ(p.Run(k.Words, v), k.Ok);
    if (k.Ok) {
      EXPECT_EQ(v, k.Value);
    }
  }
}

TEST(Evaluate, ACountBeyondTheImageIsBounded)
{
  // A damaged count of four billion words: only what the image holds is read.
  Program p;
  int32_t v = 0;
  std::vector<uint32_t> words = {kConst, 5};
  // This first run sets the ROM size and ImageLength for a two-word program.
  ASSERT_TRUE(p.Run(words, v));
  std::vector<uint8_t> bytes(kRtHeaderBytes);
  // A count word of 0xFFFFFFFF takes the place of the true count of 2.
  for (int i = 0; i < 4; ++i) bytes.push_back(0xFF);
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
  // Loaded without changing ImageLength, so the earlier length still bounds the read and the
  // result is the constant 5.
  p.host.LoadImage(bytes);
  EXPECT_TRUE(Evaluate(p.rt, kRtHeaderBytes, v));
  EXPECT_EQ(v, 5);
}
