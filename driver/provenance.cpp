// driver/provenance.cpp - the build's commit, the compiler, the processor
// and the clock, for the provenance of a survey's JSON summary and list.
#include "driver/provenance.h"

#include "build_commit.h"  // generated at build time by cmake/build_commit.cmake
#include "util/platform_api.h"

#include <ctime>

namespace quorvel {

const char* szBuildCommit() { return QUORVEL_BUILD_COMMIT; }

int iBuildDirty() { return QUORVEL_BUILD_DIRTY; }

const char* szCompiler() {
#if defined(__clang__)
  return "Clang " __clang_version__;
#elif defined(__GNUC__)
  return "GCC " __VERSION__;
#else
  return "unknown";
#endif
}

std::string strCpuModel() {
  char sz[256];
  if (!platform().iCpuModel || !platform().iCpuModel(sz, sizeof sz)) return "unknown";
  return sz;
}

std::string strUtcNow() {
  std::time_t t = std::time(nullptr);
  std::tm tmUtc;
  char sz[32];
  if (!gmtime_r(&t, &tmUtc) || !std::strftime(sz, sizeof sz, "%Y-%m-%dT%H:%M:%SZ", &tmUtc))
    return "unknown";
  return sz;
}

void vWriteProvenanceHead(FILE* fp, const std::string& strStarted) {
  std::fprintf(fp, "# commit: %s%s\n# compiler: %s\n# cpu: %s\n# started: %s\n", szBuildCommit(),
               iBuildDirty() == 1 ? " (with changes)" : "", szCompiler(), strCpuModel().c_str(),
               strStarted.c_str());
}

}  // namespace quorvel
