/*
 * Fills a record of switches from the environment through one table that pairs each variable name
 * with the address of the field it sets. A single loop walks the table, so a new switch needs both
 * a field in the header and a row here; without the row its field stays unset, whatever the
 * environment holds. Nothing is kept between calls: each one looks the variables up again and
 * returns a fresh record.
 */
#include "machine/run_switches.h"

#include <cstdlib>
#include <utility>

namespace vantor {

RunSwitches ReadRunSwitches() {
  RunSwitches s;
  // The pointers aim into the local s, so the table must not outlive this call. The array is const
  // but the switches it points to are not, which lets the loop write through it.
  const std::pair<const char*, Switch*> all[] = {
      {"VANTOR_DMA_TRACE", &s.machine.dmaTrace},
      {"VANTOR_CD_LOG", &s.machine.cdLog},
      {"VANTOR_MUSIC_LOG", &s.machine.musicLog},
      {"VANTOR_CD_SOURCE_DUMP", &s.machine.cdSourceDump},
      {"VANTOR_WRITERS", &s.machine.writers},
      {"VANTOR_WATCH_WRITE", &s.machine.watchWrite},
      {"VANTOR_CALL_GRAPH", &s.machine.callGraph},
      {"VANTOR_SCSP_LOG", &s.sound.scspLog},
      {"VANTOR_SOUND_LOG", &s.sound.soundLog},
      {"VANTOR_CD_DIRECT", &s.sound.cdDirect},
      {"VANTOR_VDP1_INFO", &s.video.vdp1Info},
      {"VANTOR_VDP1_DUMP", &s.video.vdp1Dump},
      {"VANTOR_HIDE_LAYERS", &s.video.hideLayers},
      {"VANTOR_NO_CODE_TRACKING", &s.runtime.noCodeTracking},
      {"VANTOR_VERIFY_CODE", &s.runtime.verifyCode},
      {"VANTOR_NO_BLOCKS", &s.runtime.noBlocks},
      {"VANTOR_NO_FUNCTIONS", &s.runtime.noFunctions},
      {"VANTOR_NO_LIFTS", &s.runtime.noLifts},
      {"VANTOR_NO_REWRITES", &s.runtime.noRewrites},
      {"VANTOR_LIFT_SKIP", &s.runtime.liftSkip},
      {"VANTOR_LIFT_CHECK", &s.runtime.liftCheck},
      {"VANTOR_LIFT_CHECK_WRITES", &s.runtime.liftCheckWrites},
      {"VANTOR_LIFT_POKE", &s.runtime.liftPoke},
      {"VANTOR_LIFT_COVERAGE", &s.runtime.liftCoverage},
      {"VANTOR_LOG_PC", &s.runtime.logPc},
      {"VANTOR_WATCH_PC", &s.runtime.watchPc},
      {"VANTOR_WATCH_DUMP", &s.runtime.watchDump},
      {"VANTOR_TRACE", &s.runtime.trace},
      {"VANTOR_TRACE_FROM", &s.runtime.traceFrom},
      {"VANTOR_TRACE_TO", &s.runtime.traceTo},
      {"VANTOR_TRACE_START_PC", &s.runtime.traceStartPc},
      {"VANTOR_CALLS", &s.runtime.calls},
      {"VANTOR_NO_CALLS", &s.runtime.noCalls},
      {"VANTOR_LIST_BELOW", &s.runtime.listBelow},
      {"VANTOR_HUD_LOG", &s.runtime.hudLog},
      {"VANTOR_PEEK", &s.front.peek},
      {"VANTOR_RAM_TRACE", &s.front.ramTrace},
      {"VANTOR_COUNT_FROM_FRAME", &s.front.countFromFrame},
      {"VANTOR_SYNC_POINTS", &s.front.syncPoints},
      {"VANTOR_AUDIO_DUMP", &s.front.audioDump},
      {"VANTOR_HASH_NO_PICTURE", &s.front.hashNoPicture},
      {"VANTOR_GPU_DEBUG", &s.front.gpuDebug},
      {"VANTOR_GPU_NO_READ", &s.front.gpuNoRead},
      {"VANTOR_INTERLACE", &s.front.interlace},
      {"VANTOR_FLOOR", &s.front.floor},
      {"VANTOR_WINDOW_HIDDEN", &s.front.windowHidden},
      {"VANTOR_WINDOW_LOG", &s.front.windowLog},
      {"VANTOR_WINDOW_KEYS", &s.front.windowKeys},
  };
  for (const auto& [name, value] : all) {
    // Presence is what counts, not the value: VANTOR_NO_BLOCKS=0 gives set = true with text "0",
    // and an empty string from getenv also counts as set. Only null leaves the switch at its
    // defaults.
    if (const char* text = std::getenv(name)) {
      value->set = true;
      // The string takes its own copy, because a later change to the environment may overwrite the
      // buffer getenv returned.
      value->text = text;
    }
  }
  return s;
}

} // namespace vantor
