// analytic.h - public interface of the analytic subsystem: the logarithmic
// integral li(x) with the Hardy-Littlewood estimates for twin primes, prime
// triplets and prime quadruplets, the Riemann zeta function and Riemann's
// prime-counting function R(x), all in the 80-bit long double.
#ifndef QUORVEL_ANALYTIC_H
#define QUORVEL_ANALYTIC_H

#include <cstdint>
#include <cstdio>
#include <gmp.h>

// li(x), and through the three pointers (in this order) the estimates of the
// number of twin-prime pairs, prime triplets and prime quadruplets up to x:
//   1.3203236316937391479 * I2(x), 2.8582485957192204325 * I3(x),
//   4.151180863237415757 * I4(x),  with Ik(x) = integral from 2 to x of
// dt / (ln t)^k.  x < 2 gives 0 in all four results; +inf and NaN give x.
long double ldLogInt(long double x, long double* pldTwins,
                     long double* pldTriplets, long double* pldQuadruplets);

// li(x) alone.
long double ldLi(long double x);

// zeta(k) for integral k: entry 0 holds zeta(0) = -0.5, entries 2 to 65 the
// nearest long doubles of zeta(k); entry 1 (the pole) stays 0.  All zero until
// vDefineZetaArray (or the first ldZeta that needs it) fills it.
extern long double ldZ[66];

// Fills ldZ once; does nothing when entry 0 is already set.
void vDefineZetaArray(void);

// zeta(x) for x >= 0 and at the negative even integers.  Fatal for x = 1 and
// for other negative x.
long double ldZeta(long double x);

// Riemann's prime-counting function R(x) by Gram's series; 0 for x < 2.
long double ldRPCF(long double x);

#endif
