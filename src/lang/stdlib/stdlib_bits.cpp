// Standard functions on the bits of 32-bit whole numbers. Shifts take the count modulo 32 and
// the right shift lets zeros in at the top, whatever the sign.
#include "lang/stdlib/stdlib_groups.h"

namespace lang {

namespace {

uint32_t bitsArg(const CallContext &c, int i)
{
    return uint32_t(c.arg(i).toInteger());
}

Value bits(uint32_t v)
{
    return Value::integer(int32_t(v));
}

Value bitandBody(CallContext &c)
{
    return bits(bitsArg(c, 0) & bitsArg(c, 1));
}
Value bitorBody(CallContext &c)
{
    return bits(bitsArg(c, 0) | bitsArg(c, 1));
}
Value bitxorBody(CallContext &c)
{
    return bits(bitsArg(c, 0) ^ bitsArg(c, 1));
}
Value bitnotBody(CallContext &c)
{
    return bits(~bitsArg(c, 0));
}
Value bitlshiftBody(CallContext &c)
{
    return bits(bitsArg(c, 0) << (bitsArg(c, 1) & 31u));
}
Value bitrshiftBody(CallContext &c)
{
    return bits(bitsArg(c, 0) >> (bitsArg(c, 1) & 31u));
}

// Bit n (0 the lowest .. 31); a number outside that range leaves the value unchanged.
Value bitsetBody(CallContext &c)
{
    const int32_t n = c.arg(1).toInteger();
    const uint32_t a = bitsArg(c, 0);
    return bits(n >= 0 && n <= 31 ? a | (1u << n) : a);
}
Value bitclearBody(CallContext &c)
{
    const int32_t n = c.arg(1).toInteger();
    const uint32_t a = bitsArg(c, 0);
    return bits(n >= 0 && n <= 31 ? a & ~(1u << n) : a);
}

} // namespace

void registerStdBitFunctions(BodyTable &t)
{
    t.standard("BITAND", bitandBody);
    t.standard("BITOR", bitorBody);
    t.standard("BITXOR", bitxorBody);
    t.standard("BITNOT", bitnotBody);
    t.standard("BITLSHIFT", bitlshiftBody);
    t.standard("BITRSHIFT", bitrshiftBody);
    t.standard("BITSET", bitsetBody);
    t.standard("BITCLEAR", bitclearBody);
}

} // namespace lang
