// check_records.cpp - walks a prime-gap record file with the extended
// reader and counts its records by layout; every other line that is not a
// comment ("#") or blank is listed, so that free-layout lines whose number is
// too small for their gap (or malformed) stand out.
#include <quorvel.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  vSetGmpAllocators();
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s RECORD-FILE\n", argv[0]);
    return 1;
  }
  FILE* fp = std::fopen(argv[1], "r");
  if (!fp) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<char> szLine(GAP_BUFFER_SIZE);
  unsigned long ulFree = 0, ul6 = 0, ul9 = 0, ulRejected = 0;
  for (;;) {
    int iCode = iGetGapRecExt(szLine.data(), fp);
    if (iCode == GAP_LAYOUT_FREE) ++ulFree;
    else if (iCode == GAP_LAYOUT_6) ++ul6;
    else if (iCode == GAP_LAYOUT_9) ++ul9;
    else if (szLine[0] == '\0' && (std::feof(fp) || std::ferror(fp))) break;
    else if (szLine[0] != '\0' && szLine[0] != '#') {
      std::printf("not a record: %s\n", szLine.data());
      ++ulRejected;
    }
  }
  std::fclose(fp);
  std::printf("records: %lu free-layout, %lu 6-wide, %lu 9-wide, rejected: %lu\n",
              ulFree, ul6, ul9, ulRejected);
  return 0;
}
