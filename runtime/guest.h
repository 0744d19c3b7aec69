#pragma once
// Stand-in for the guest view that native rewrites work through: for now only
// the processor that reached the rewrite.

namespace vantor {

namespace machine {
struct SH2;
}

struct Guest {
  machine::SH2& cpu;
};

} // namespace vantor
