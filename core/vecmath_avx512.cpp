// The AVX-512 loops of vecmath; this file is compiled with -mavx512f (see core/vecmathloops.h).
#include <sleef.h>

#include "core/vecmathloops.h"

#ifndef __AVX512F__
#error "vecmath_avx512.cpp must be compiled for AVX-512F"
#endif

namespace vecmath::loops {

KV_VECMATH_VARIANT(Avx512, , __m512d, 8, _mm512_loadu_pd, _mm512_storeu_pd, _mm512_set1_pd,
                   d8_u10avx512fnofma)

} // namespace vecmath::loops
