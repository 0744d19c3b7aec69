// Until the runtime attaches itself to a machine, translated code finds no
// host memory (every access takes the processor's memory functions) and no
// guest call runs natively: the caller returns and the dispatcher carries
// on at the callee.

#include "runtime/recomp.h"

namespace vantor {

uint8_t* g_ramHigh = nullptr;
uint8_t* g_ramLow = nullptr;
uint8_t* g_rom = nullptr;

bool Call(machine::SH2&, uint64_t, int, uint32_t) { return false; }

} // namespace vantor
