#include "runtime/runtime_state.h"

namespace vantor {

Runtime::~Runtime() {
  if (traceFile)
    std::fclose(traceFile);
  // Leave no memory function testing lines of a freed map.
  if (codeTracking && vantor::machine::g_codeMap == codeMap.data()) {
    vantor::machine::g_codeBase = nullptr;
    vantor::machine::g_codeSize = 0;
    vantor::machine::g_codeMap = nullptr;
  }
}

} // namespace vantor
