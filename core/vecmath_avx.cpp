// The AVX loops of vecmath; this file is compiled with -mavx (see core/vecmathloops.h).
#include <sleef.h>

#include "core/vecmathloops.h"

#ifndef __AVX__
#error "vecmath_avx.cpp must be compiled for AVX"
#endif

namespace vecmath::loops {

KV_VECMATH_VARIANT(Avx, , __m256d, 4, _mm256_loadu_pd, _mm256_storeu_pd, _mm256_set1_pd, d4_u10avx)

} // namespace vecmath::loops
