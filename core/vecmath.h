#pragma once

// The elementary functions of the expression language, over arrays of values and one value at a
// time, from the vector math library (SLEEF's functions of at most 1 ulp error). The arrays go
// through the widest vector instructions the processor has, chosen once, among the library's
// variants that compute without fused multiply-add and so give the same bits as each other: a value
// gives the same result alone, in an array, in any share of an array, on any processor.
namespace vecmath {

double exp(double v);
double log(double v); // NaN below 0, -infinity at 0: the caller refuses those
double sin(double v);
double cos(double v);
double pow(double base, double exponent);

// out[j] := f(v[j]) for j < n; out may be v itself but must not overlap it otherwise.
void exp(const double* v, double* out, int n);
void log(const double* v, double* out, int n);
void sin(const double* v, double* out, int n);
void cos(const double* v, double* out, int n);
// out[j] := pow(base[j * baseStep], exponent[j * exponentStep]): a step of 0 reads one value for
// every point, 1 reads one per point. out may be either operand when its step is 1.
void pow(const double* base, int baseStep, const double* exponent, int exponentStep, double* out,
         int n);

// The instruction sets of the array forms, narrowest first.
enum class Variant { Sse2, Sse41, Avx, Avx512 };
// The variant in use: the widest the processor runs, unless useVariant chose another.
Variant variant();
const char* variantName(Variant v);
// Makes the array forms use v from now on; false (nothing changed) when the processor lacks it.
// Not while another thread evaluates.
bool useVariant(Variant v);

} // namespace vecmath
