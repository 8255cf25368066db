// fuzz/replay_main.cpp - runs a fuzz target over corpus files without
// libFuzzer: every argument is a file or a folder of files, each fed once to
// LLVMFuzzerTestOneInput.  Used by the corpus replay in CI.
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int iRunFile(const std::string& sPath) {
  FILE* fp = std::fopen(sPath.c_str(), "rb");
  if (!fp) {
    std::fprintf(stderr, "replay: cannot open %s\n", sPath.c_str());
    return 1;
  }
  std::vector<uint8_t> data;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) data.insert(data.end(), buf, buf + n);
  std::fclose(fp);
  LLVMFuzzerTestOneInput(data.data(), data.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int iFailed = 0, iRun = 0;
  for (int i = 1; i < argc; ++i) {
    struct stat st;
    if (stat(argv[i], &st) != 0) {
      std::fprintf(stderr, "replay: no such path %s\n", argv[i]);
      ++iFailed;
      continue;
    }
    if (!S_ISDIR(st.st_mode)) {
      iFailed += iRunFile(argv[i]);
      ++iRun;
      continue;
    }
    DIR* pDir = opendir(argv[i]);
    if (!pDir) { ++iFailed; continue; }
    while (dirent* pEnt = readdir(pDir)) {
      std::string sName = pEnt->d_name;
      if (sName == "." || sName == "..") continue;
      iFailed += iRunFile(std::string(argv[i]) + "/" + sName);
      ++iRun;
    }
    closedir(pDir);
  }
  std::printf("replayed %d inputs, %d failed to open\n", iRun, iFailed);
  return iFailed ? 1 : 0;
}
