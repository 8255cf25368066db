// driver/provenance.h - what a survey's outputs record of where and when it
// ran: the commit the program was built from, the compiler, the processor,
// and the start and end times in UTC.  None of it enters a run's identity:
// the same arguments give the same results on any build and machine.
#ifndef QUORVEL_DRIVER_PROVENANCE_H
#define QUORVEL_DRIVER_PROVENANCE_H

#include <cstdio>
#include <string>

namespace quorvel {

// The commit (40 hexadecimal digits), or "unknown" when the build had no git
// or no work tree.
const char* szBuildCommit();

// 1 when the work tree had changes to tracked files at build time, 0 when
// it had none, -1 when unknown.
int iBuildDirty();

// The compiler and its version, e.g. "GCC 12.2.0".
const char* szCompiler();

// The processor model as the system names it (the platform layer), or
// "unknown".
std::string strCpuModel();

// The time now in UTC, as 2027-01-02T17:16:15Z.
std::string strUtcNow();

// The provenance lines of a list file's head: commit, compiler, cpu and the
// start time (# commit: ... and so on).
void vWriteProvenanceHead(FILE* fp, const std::string& strStarted);

}  // namespace quorvel

#endif
