// primality/fused_seam.h - the hook through which the tests reach inside the
// fused battery: with the screens off, no verdict is settled modulo a small
// factor, and the shared exponentiation chain and the shared Selfridge
// ladder decide every verdict they give, so a test can plant composites
// whose verdicts the screens would otherwise settle before the shared work.
#ifndef QUORVEL_PRIMALITY_FUSED_SEAM_H
#define QUORVEL_PRIMALITY_FUSED_SEAM_H

namespace quorvel {

// true (the library): the power and Lucas screens run first.  Set only
// while no other thread forms fused verdicts.
extern bool bFusedScreens;

}  // namespace quorvel

#endif
