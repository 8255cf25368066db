// util/platform_seam.h - test seam of the platform table: tests of util/
// and sieve/ replace some of the system's entries to drive edge cases.
#ifndef QUORVEL_UTIL_PLATFORM_SEAM_H
#define QUORVEL_UTIL_PLATFORM_SEAM_H

#include "util/platform_api.h"

namespace quorvel {

// Installs a replacement table (copied), or restores the system's with a
// null pointer.  Not synchronised: tests call it while no other thread
// reads the table.
void vSetPlatform(const Platform* pReplacement);

// The system's own entries, for tests that replace only some of them.
const Platform& systemPlatform();

}  // namespace quorvel

#endif
