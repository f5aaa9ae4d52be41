// What the stand-in engine counts, for tests in the same process (export velantisStandInCounters).
#pragma once

struct VelantisStandInCounters {
    int framesDrawn;
    int fontReloads;
    int hookOffers;
    int controllersAlive;
    int resyncs;
    int closesHeld;
};

typedef VelantisStandInCounters* (*VelantisStandInCountersFn)(void);

// A message the stand-in's top-level hook answers itself, with kStandInProbeAnswer.
#define VELANTIS_STANDIN_PROBE_MESSAGE (0x8000 + 0x77)
#define VELANTIS_STANDIN_PROBE_ANSWER 0x5EED
// The colour the stand-in fills its frames with.
#define VELANTIS_STANDIN_FRAME_COLOUR RGB(0xD4, 0xA8, 0x53)
