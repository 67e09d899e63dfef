#pragma once

#include "engine/blocks/FmLanes.h"

// The routine of the widest of an effect's units that `set`, this CPU and this build allow: the
// AVX-512 one (`widest`), the AVX2 one or the baseline's. Where the wide units are not built
// their routines do not exist, so they must not even be named there: hence a macro rather than a
// function.
#if defined(ILVEX_WIDE_LANES)
#define ILVEX_WIDEST_EFFECT_UNIT(set, widest, avx2, baseline)                                                          \
    ((set) == FmLaneKernel::InstructionSet::avx512 && FmLaneKernel::isAvailable (FmLaneKernel::InstructionSet::avx512) \
         ? (widest)                                                                                                    \
         : ILVEX_AVX2_OR_BASELINE (set, avx2, baseline))
#else
#define ILVEX_WIDEST_EFFECT_UNIT(set, widest, avx2, baseline) ((void) (set), (baseline))
#endif
