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
// allocation): a refusal comes with a message; a checkpoint accepted by
// iReadCheckpoint and iCheckResume is one this run could have written: its
// next candidate is an odd integer in decimal from the first candidate to
// the one after the last, the candidates judged are those below it, Pix and
// each tally at most what they can count, the decades powers of ten in
// increasing order inside the part judged with counts that never decrease
// and stay within the totals, and the time a finite number of seconds.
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

bool bTenPower(const std::string& s) {
  if (s.empty() || s[0] != '1') return false;
  for (size_t i = 1; i < s.size(); ++i)
    if (s[i] != '0') return false;
  return true;
}

// The checks on an accepted checkpoint.
void vCheckTrusted(const quorvel::Resume& resume, const quorvel::Interval& iv) {
  mpz_t mpzNext, mpzEnd, mpzT;
  mpz_inits(mpzNext, mpzEnd, mpzT, nullptr);
  vCheck(mpz_set_str(mpzNext, resume.strNext.c_str(), 10) == 0);
  char* sz = mpz_get_str(nullptr, 10, mpzNext);
  vCheck(resume.strNext == sz);
  std::free(sz);
  vCheck(mpz_odd_p(mpzNext));
  // The candidate after the last: first + 2 * (number of candidates).
  mpz_set(mpzEnd, iv.mpzFirst);
  if (mpz_cmp(iv.mpzFirst, iv.mpzUB) <= 0) {
    mpz_sub(mpzT, iv.mpzUB, iv.mpzFirst);
    mpz_fdiv_q_2exp(mpzT, mpzT, 1);
    mpz_add_ui(mpzT, mpzT, 1);
    mpz_addmul_ui(mpzEnd, mpzT, 2);
  }
  vCheck(mpz_cmp(iv.mpzFirst, mpzNext) <= 0 && mpz_cmp(mpzNext, mpzEnd) <= 0);
  if (resume.bFinished) vCheck(mpz_cmp(mpzNext, mpzEnd) == 0);
  mpz_sub(mpzT, mpzNext, iv.mpzFirst);
  mpz_fdiv_q_2exp(mpzT, mpzT, 1);
  const uint64_t ullCandidates = resume.counts.ullCandidates;
  vCheck(mpz_cmp_ui(mpzT, ullCandidates) == 0);
  vCheck(resume.counts.ullPix <= ullCandidates + iv.ulPix);
  for (uint64_t ull : resume.counts.tallies.aullCount) vCheck(ull <= ullCandidates);
  mpz_t mpzX, mpzLast;
  mpz_inits(mpzX, mpzLast, nullptr);
  mpz_set(mpzLast, iv.mpzLB);
  uint64_t ullPixBefore = 0;
  for (const quorvel::Decade& d : resume.counts.vecDecades) {
    vCheck(bTenPower(d.strX));
    vCheck(mpz_set_str(mpzX, d.strX.c_str(), 10) == 0);
    vCheck(mpz_cmp(mpzX, mpzLast) > 0 && mpz_cmp(mpzX, mpzNext) < 0 &&
           mpz_cmp(mpzX, iv.mpzUB) <= 0);
    vCheck(d.ullPix >= ullPixBefore && d.ullPix <= resume.counts.ullPix);
    for (int i = 0; i < quorvel::kTests; ++i)
      vCheck(d.tallies.aullCount[i] <= resume.counts.tallies.aullCount[i]);
    ullPixBefore = d.ullPix;
    mpz_set(mpzLast, mpzX);
  }
  vCheck(std::isfinite(resume.lfSeconds) && resume.lfSeconds >= 0);
  mpz_clears(mpzNext, mpzEnd, mpzT, mpzX, mpzLast, nullptr);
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
  vCheckTrusted(resume, pRun->interval);
  return 0;
}
