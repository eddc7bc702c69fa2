// Compiled expressions: postfix programs over register values and
// constants, evaluated on a stack of eight values. All arithmetic is signed
// 32-bit two's complement with wrap-around, so INT_MIN / -1, INT_MIN mod -1,
// negating INT_MIN and shifting negative values give defined results.
#include "runtime/Reader.h"
#include "runtime/Runtime.h"

namespace {

// Holds the stack depth. A ninth push makes Evaluate fail instead of writing past the array.
constexpr int32_t kStackDepth = 8;
// Any word whose top byte matches this value's top byte pushes the word after it as a literal. The
// low 24 bits of the marker word are ignored.
constexpr uint32_t kConstant = 0x46000000;

int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }

// Applies operator k in place to the top of the stack. Any other k returns false, and Evaluate
// then fails.
bool Unary(uint32_t k, int32_t& v)
{
  const uint32_t u = static_cast<uint32_t>(v);
  switch (k) {
    // Negation is done in unsigned arithmetic, so negating INT32_MIN gives INT32_MIN back.
    case 0: v = Wrap(0u - u); return true;
    case 1: v = v == 0; return true;
    case 2: v = Wrap(~u); return true;
    default: return false;
  }
}

// f is the deeper operand and e the top one. Comparisons and logical operators yield 0 or 1.
bool Binary(uint32_t k, int32_t f, int32_t e, int32_t& out)
{
  const uint32_t uf = static_cast<uint32_t>(f), ue = static_cast<uint32_t>(e);
  switch (k) {
    case 0: out = Wrap(uf + ue); return true;
    case 1: out = Wrap(uf - ue); return true;
    case 2: out = Wrap(uf * ue); return true;
    case 3:
      // For example, 7 / 0 gives 0x7FFFFFFF, and INT32_MIN / -1 gives INT32_MIN, as wrap-around
      // would.
      if (e == 0) out = 0x7FFFFFFF;
      else if (f == INT32_MIN && e == -1) out = INT32_MIN;
      else out = f / e;
      return true;
    case 4:
      if (e == 0 || e == -1) out = 0;
      else out = f % e;
      return true;
    case 5: out = f == e; return true;
    case 6: out = f != e; return true;
    case 7: out = f < e; return true;
    case 8: out = f <= e; return true;
    case 9: out = f > e; return true;
    case 10: out = f >= e; return true;
    case 11: out = f != 0 || e != 0; return true;
    case 12: out = f != 0 && e != 0; return true;
    case 13: out = Wrap(uf & ue); return true;
    case 14: out = Wrap(uf ^ ue); return true;
    case 15: out = Wrap(uf | ue); return true;
    // The shift count is masked to 0..31, so a shift by 33 shifts by 1.
    case 16: out = Wrap(uf << (ue & 31)); return true;
    case 17: {
      const uint32_t n = ue & 31;
      // A negative f is shifted arithmetically using only unsigned operations. For -8 >> 1: ~uf is
      // 7, 7 >> 1 is 3, and ~3 is -4.
      out = f < 0 ? Wrap(~(~uf >> n)) : Wrap(uf >> n);
      return true;
    }
    default: return false;
  }
}

}  // namespace

bool Evaluate(RtRuntime& rt, uint32_t address, int32_t& value)
{
  // The count word sits at address, and the program words follow it.
  const uint32_t n = ReadCount(rt, address, 4);
  RtReader words(rt);
  int32_t stack[kStackDepth];
  int32_t sp = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t w = words.U32(address + 4 + 4 * i);
    // A word whose top nibble is 2 is a register reference. The whole word goes to RegisterRead.
    if ((w >> 28) == 2) {
      if (sp == kStackDepth) return false;
      stack[sp++] = RegisterRead(rt, w);
    } else if ((w & 0xFF000000) == kConstant) {
      // The i + 1 test stops a constant marker in the last word from reading past the program.
      if (sp == kStackDepth || i + 1 >= n) return false;
      stack[sp++] = Wrap(words.U32(address + 4 + 4 * ++i));
    } else if ((w & 0xFFFFFFF0) == 0x01000000) {
      if (sp < 1 || !Unary(w & 0xF, stack[sp - 1])) return false;
    } else if ((w & 0xFFFFFFE0) == 0x02000000) {
      // Pops two values and pushes one, since the result overwrites the deeper slot. For example,
      // const 5, const 3, binary 1 leaves 2.
      if (sp < 2 || !Binary(w & 0x1F, stack[sp - 2], stack[sp - 1], stack[sp - 2])) return false;
      --sp;
    } else {
      return false;
    }
  }
  // An empty program fails. Values left below the top are ignored.
  if (sp == 0) return false;
  value = stack[sp - 1];
  return true;
}

int32_t BindingValue(RtRuntime& rt, uint32_t binding)
{
  // A binding record: data type, then its read, maximum and minimum expressions.
  if (ImageRoom(rt, binding) < 16) return 0;
  const uint32_t expression = ReadU32(rt, binding + 4);
  int32_t v = 0;
  // A missing expression and a failed evaluation both return 0, just as a real 0 does.
  if (!expression || !Evaluate(rt, expression, v)) return 0;
  return v;
}
