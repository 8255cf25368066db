// numerics.h - extended-precision numerics: guarded 80-bit long-double
// functions, the decimal reader ___strtold, and conversions between long
// double, text, machine integers and GMP numbers.
#ifndef QUORVEL_NUMERICS_H
#define QUORVEL_NUMERICS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <gmp.h>

// Guarded elementary functions.  A violated domain is fatal: a message that
// names the function on standard error and exit status 1.
long double __FABSL(long double x);
long double __CEILL(long double x);
long double __FLOORL(long double x);
long double __NEARBYINTL(long double x);
long double __EXPL(long double x);
long double __FMODL(long double x, long double y);
long double __LOGL(long double x);
long double __LOG10L(long double x);
long double __LOG2L(long double x);
long double __POWL(long double x, long double y);
long double __SQRTL(long double x);
long double __NEXTTOWARDL(long double x, long double y);

// Decimal text to the nearest long double, ties away from zero, in the C
// locale's syntax whatever the host's locale; the end pointer marks the end
// of the text the value was read from.
long double ___strtold(const char* szText, char** pszEnd);

// Long double to GMP float (exact), to text, to GMP integer.  __szLD's
// buffer must hold the whole text (4934 characters and the NUL for
// -LDBL_MAX with "%.0Lf", more with a larger width or precision); iSzLDn
// writes at most nSize bytes, the NUL included, and returns the length of
// the whole text, so a result of nSize or more says the text was cut.
void __mpf_set_ld(mpf_t mpfResult, long double x);
char* __szLD(char* szBuffer, long double x, const char* szFormat);
int iSzLDn(char* szOut, size_t nSize, long double x, const char* szFormat);
void __mpz_set_ld(mpz_t mpzResult, long double x);

// Further conversions and big-number logarithms.
int __mpz_set_str(mpz_t mpzResult, char* szText, int iBase);
int __mpf_set_str(mpf_t mpfResult, char* szText, int iBase);
uint64_t __mpz_get_ull(const mpz_t mpzN);
void __mpz_set_ull(mpz_t mpzResult, uint64_t ullN);
long double __mpz_get_ld(const mpz_t mpzN);
long double __mpf_get_ld(const mpf_t mpfX);
void __mpf_set_ld2(mpf_t mpfResult, long double x);
int __mpz_cmp_ld(const mpz_t mpzN, long double x);
void __mpz_expl(mpz_t mpzResult, long double x);
void __mpz_powl(mpz_t mpzResult, long double ldBase, long double ldExponent);
long double __mpz_log10l(const mpz_t mpzN);
long double __mpz_logl(const mpz_t mpzN);

// Integer text formatting.
char* szLDtoHex(char* szBuffer, long double x);
char* __szLL(char* szBuffer, int64_t llN);
char* __szULL(char* szBuffer, uint64_t ullN);

#endif
