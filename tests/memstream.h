// tests/memstream.h - a memory stream for tests of functions that write to a
// FILE*: what was written is read back as a string.
#ifndef QUORVEL_TESTS_MEMSTREAM_H
#define QUORVEL_TESTS_MEMSTREAM_H

#include <cstdio>
#include <cstdlib>
#include <string>

struct MemStream {
  char* pBuf = nullptr;
  size_t cb = 0;
  FILE* fp = open_memstream(&pBuf, &cb);
  std::string text() {
    std::fflush(fp);
    return std::string(pBuf, cb);
  }
  ~MemStream() {
    std::fclose(fp);
    std::free(pBuf);
  }
};

#endif
