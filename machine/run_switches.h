#pragma once
// The debugging switches: environment variables read once, at start-up,
// into one record that the front end hands to the machine and the runtime
// through their options; the machine hands the sound chip and the renderer
// their parts. Nothing else reads the environment. README.md lists every
// switch with what it does.

#include <string>

namespace vantor {

// One switch: unset, or set to a text (perhaps empty).
struct Switch {
  bool set = false;
  std::string text;
  // The text, or null when unset: what reading the variable gave.
  const char* Text() const { return set ? text.c_str() : nullptr; }
};

struct MachineSwitches {
  Switch dmaTrace;     // VANTOR_DMA_TRACE
  Switch cdLog;        // VANTOR_CD_LOG
  Switch musicLog;     // VANTOR_MUSIC_LOG
  Switch cdSourceDump; // VANTOR_CD_SOURCE_DUMP
  Switch writers;      // VANTOR_WRITERS
  Switch watchWrite;   // VANTOR_WATCH_WRITE
  Switch callGraph;    // VANTOR_CALL_GRAPH
};

struct SoundSwitches {
  Switch scspLog;  // VANTOR_SCSP_LOG
  Switch soundLog; // VANTOR_SOUND_LOG
  Switch cdDirect; // VANTOR_CD_DIRECT
};

struct VideoSwitches {
  Switch vdp1Info;   // VANTOR_VDP1_INFO
  Switch vdp1Dump;   // VANTOR_VDP1_DUMP
  Switch hideLayers; // VANTOR_HIDE_LAYERS
};

struct RuntimeSwitches {
  Switch noCodeTracking;  // VANTOR_NO_CODE_TRACKING
  Switch verifyCode;      // VANTOR_VERIFY_CODE
  Switch noBlocks;        // VANTOR_NO_BLOCKS
  Switch noFunctions;     // VANTOR_NO_FUNCTIONS
  Switch noLifts;         // VANTOR_NO_LIFTS
  Switch noRewrites;      // VANTOR_NO_REWRITES
  Switch liftSkip;        // VANTOR_LIFT_SKIP
  Switch liftCheck;       // VANTOR_LIFT_CHECK
  Switch liftCheckWrites; // VANTOR_LIFT_CHECK_WRITES
  Switch liftPoke;        // VANTOR_LIFT_POKE
  Switch liftCoverage;    // VANTOR_LIFT_COVERAGE
  Switch logPc;           // VANTOR_LOG_PC
  Switch watchPc;         // VANTOR_WATCH_PC
  Switch watchDump;       // VANTOR_WATCH_DUMP
  Switch trace;           // VANTOR_TRACE
  Switch traceFrom;       // VANTOR_TRACE_FROM
  Switch traceTo;         // VANTOR_TRACE_TO
  Switch traceStartPc;    // VANTOR_TRACE_START_PC
  Switch calls;           // VANTOR_CALLS
  Switch noCalls;         // VANTOR_NO_CALLS
  Switch listBelow;       // VANTOR_LIST_BELOW
  Switch hudLog;          // VANTOR_HUD_LOG
};

struct FrontSwitches {
  Switch peek;           // VANTOR_PEEK
  Switch ramTrace;       // VANTOR_RAM_TRACE
  Switch countFromFrame; // VANTOR_COUNT_FROM_FRAME
  Switch syncPoints;     // VANTOR_SYNC_POINTS
  Switch audioDump;      // VANTOR_AUDIO_DUMP
  Switch hashNoPicture;  // VANTOR_HASH_NO_PICTURE
  Switch gpuDebug;       // VANTOR_GPU_DEBUG
  Switch gpuNoRead;      // VANTOR_GPU_NO_READ
  Switch interlace;      // VANTOR_INTERLACE
  Switch floor;          // VANTOR_FLOOR
  Switch windowHidden;   // VANTOR_WINDOW_HIDDEN
  Switch windowLog;      // VANTOR_WINDOW_LOG
  Switch windowKeys;     // VANTOR_WINDOW_KEYS
};

// Every switch, by the component that acts on it.
struct RunSwitches {
  MachineSwitches machine;
  SoundSwitches sound;
  VideoSwitches video;
  RuntimeSwitches runtime;
  FrontSwitches front;
};

// run_switches.cpp
// The switches as the environment holds them now. The program calls this
// once, at start-up; a machine, chip, renderer or runtime made without
// switches (tests, tools) calls it for itself.
RunSwitches ReadRunSwitches();

} // namespace vantor
