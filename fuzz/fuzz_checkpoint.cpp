// fuzz/fuzz_checkpoint.cpp - the checkpoint reader: a damaged, foreign or
// forged checkpoint is refused, never trusted.
//
// The run is `quorvel --checkpoint=part.checkpoint --list=part.list 90000
// 2000000`.  Input: a flag byte, then the checkpoint file's bytes.  With bit
// 0 set the target signs the text as the program does (the check value over
// the rest of the object): a check value guards against a damaged disk, not
// against a user who edits the file, so what it covers must be checked too.
//
// Checked, besides the sanitizers (a huge size field must not become a huge
// allocation): a refusal comes with a message; a checkpoint accepted by the
// program's own iReadCheckpoint and iCheckResume, written again by its
// iWriteCheckpoint, is read back and accepted again with the same state.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include <gmp.h>
#include <nlohmann/json.hpp>

#include "driver/driver.h"

namespace {

// A failed check names its line, so a finding says which property broke.
void vCheck(bool bHolds, int iLine = __builtin_LINE()) {
  if (bHolds) return;
  std::fprintf(stderr, "%s:%d: check failed\n", __FILE__, iLine);
  std::abort();
}

// Whether the text nests at most 64 deep: signing a deeper one would
// overflow the target's own stack (the reader refuses such a file).
bool bShallow(const std::string& str) {
  int iDepth = 0;
  for (char ch : str) {
    if (ch == '[' || ch == '{') ++iDepth;
    if (iDepth > 64) return false;
    if (ch == ']' || ch == '}') --iDepth;
  }
  return true;
}

// The text with its check value recomputed, or the text itself when it is
// not a JSON object.
std::string strSigned(const std::string& strText) {
  if (!bShallow(strText)) return strText;
  nlohmann::json j = nlohmann::json::parse(strText, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return strText;
  j.erase("check");
  j["check"] = quorvel::strCheckpointCheck(j.dump());
  return j.dump(1) + "\n";
}

struct Run {
  quorvel::Options options;
  quorvel::Interval interval;
  std::string strFile;
};

Run* pRunOnce() {
  static Run* pRun = nullptr;
  if (pRun) return pRun;
  pRun = new Run;
  const char* const aszArgs[] = {"--checkpoint=part.checkpoint", "--list=part.list", "90000",
                                 "2000000"};
  std::string strMessage;
  vCheck(quorvel::iParseCommandLine(4, aszArgs, &pRun->options, strMessage) == 0);
  std::vector<const char*> vecRead;
  for (const std::string& s : pRun->options.vecStrRead) vecRead.push_back(s.c_str());
  quorvel::vReadInterval(&pRun->interval, static_cast<int>(vecRead.size()), vecRead.data());
  char szTemplate[] = "/tmp/fuzz-checkpoint-XXXXXX";
  vCheck(mkdtemp(szTemplate) != nullptr);
  pRun->strFile = std::string(szTemplate) + "/part.checkpoint";
  return pRun;
}

bool bSameResume(const quorvel::Resume& a, const quorvel::Resume& b) {
  if (a.strNext != b.strNext || a.bFinished != b.bFinished || a.ullListLength != b.ullListLength ||
      a.lfSeconds != b.lfSeconds || a.counts.ullPix != b.counts.ullPix ||
      a.counts.ullCandidates != b.counts.ullCandidates ||
      a.counts.vecDecades.size() != b.counts.vecDecades.size())
    return false;
  for (int i = 0; i < quorvel::kTests; ++i)
    if (a.counts.tallies.aullCount[i] != b.counts.tallies.aullCount[i]) return false;
  for (size_t k = 0; k < a.counts.vecDecades.size(); ++k) {
    const quorvel::Decade& da = a.counts.vecDecades[k];
    const quorvel::Decade& db = b.counts.vecDecades[k];
    if (da.strX != db.strX || da.ullPix != db.ullPix) return false;
    for (int i = 0; i < quorvel::kTests; ++i)
      if (da.tallies.aullCount[i] != db.tallies.aullCount[i]) return false;
  }
  return true;
}

// An accepted state is one the program itself would carry on from: written
// again by the program's own writer and read back by its reader and resume
// check (the same functions the program calls), it is accepted again,
// unchanged.  What the resume check accepts is not restated here: that is
// iCheckResume's, tested with forged files in
// tests/driver_output_files_test.cpp.
void vCheckRoundTrip(Run* pRun, const quorvel::Resume& resume) {
  quorvel::Outputs outputs;
  outputs.strCheckpoint = pRun->strFile;
  outputs.vecStrIdentity = pRun->options.vecStrIdentity;
  quorvel::Scan scan = quorvel::scanFresh(&pRun->interval, "90000", 1, stdout, stderr, 0);
  scan.pOutputs = &outputs;
  mpz_t mpzNext;
  mpz_init(mpzNext);
  vCheck(mpz_set_str(mpzNext, resume.strNext.c_str(), 10) == 0);
  const quorvel::Ending iEnding = resume.bFinished ? quorvel::kEndComplete : quorvel::kEndRunning;
  vCheck(quorvel::iWriteCheckpoint(&scan, resume.counts, mpzNext, iEnding, resume.ullListLength,
                                   resume.lfSeconds) == 0);
  mpz_clear(mpzNext);
  quorvel::Resume again;
  std::string strMessage;
  vCheck(quorvel::iReadCheckpoint(pRun->strFile.c_str(), pRun->options.vecStrIdentity, &again,
                                  strMessage) == 1);
  vCheck(quorvel::iCheckResume(again, &pRun->interval, strMessage) == 0);
  vCheck(bSameResume(resume, again));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Run* pRun = pRunOnce();
  std::string strText(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) strText = strSigned(strText);
  FILE* fp = std::fopen(pRun->strFile.c_str(), "wb");
  vCheck(fp != nullptr);
  std::fwrite(strText.data(), 1, strText.size(), fp);
  vCheck(std::fclose(fp) == 0);

  quorvel::Resume resume;
  std::string strMessage;
  const int iRead = quorvel::iReadCheckpoint(pRun->strFile.c_str(), pRun->options.vecStrIdentity,
                                             &resume, strMessage);
  vCheck(iRead == 1 || iRead == -1);  // the file exists: never "no checkpoint"
  if (iRead < 0) {
    vCheck(!strMessage.empty());
    return 0;
  }
  if (quorvel::iCheckResume(resume, &pRun->interval, strMessage) != 0) {
    vCheck(!strMessage.empty());
    return 0;
  }
  vCheckRoundTrip(pRun, resume);
  return 0;
}
