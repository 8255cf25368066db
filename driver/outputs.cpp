// driver/outputs.cpp - the survey as research data: the list of the
// pseudoprimes found, the JSON summary, and the checkpoint a run resumes
// from.
//
// All three are written by the main thread from the merged state, so they
// are the same whatever the worker count.  The checkpoint is a JSON object
// with a CRC-32 over its own text, replaced atomically (temporary file,
// fsync, rename): a run killed at any moment leaves either the previous
// checkpoint or the new one, never a torn one, and a checkpoint damaged
// later is recognised instead of resuming from a wrong position.
#include "driver/driver.h"

#include "util.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// The column names of the list, in the order of TestId; also the keys of
// every tallies object.
const char* const kTestKeys[kTests] = {"fermat2", "mr2", "ls", "sls", "xsl3", "bpsw", "sbpsw"};

// What the checkpoint calls itself: a file of another program, or of an
// older layout, is refused rather than misread.
const char kCheckpointFormat[] = "quorvel checkpoint 1";

// A checkpoint nests four deep (the object, its decades, a decade, its
// tallies).  Writing out or comparing a parsed text recurses once per level,
// so a file nested thousands deep would overflow the stack: it is damaged.
constexpr int kMaxCheckpointDepth = 16;

bool bShallowJson(const std::string& str) {
  int iDepth = 0;
  bool bInString = false;
  for (size_t i = 0; i < str.size(); ++i) {
    const char ch = str[i];
    if (bInString) {
      if (ch == '\\') {
        ++i;
      } else if (ch == '"') {
        bInString = false;
      }
    } else if (ch == '"') {
      bInString = true;
    } else if (ch == '[' || ch == '{') {
      if (++iDepth > kMaxCheckpointDepth) return false;
    } else if (ch == ']' || ch == '}') {
      --iDepth;
    }
  }
  return true;
}

std::string strDecimal(const mpz_t mpz) {
  std::string str(mpz_sizeinbase(mpz, 10) + 2, '\0');
  mpz_get_str(&str[0], 10, mpz);
  str.resize(std::strlen(str.c_str()));
  return str;
}

Json jsonTallies(const Tallies& t) {
  Json j = Json::object();
  for (int iTest = 0; iTest < kTests; ++iTest) j[kTestKeys[iTest]] = t.aullCount[iTest];
  return j;
}

Json jsonDecades(const std::vector<Decade>& vecDecades) {
  Json j = Json::array();
  for (const Decade& d : vecDecades)
    j.push_back({{"x", d.strX}, {"pix", d.ullPix}, {"tallies", jsonTallies(d.tallies)}});
  return j;
}

const char* szEnding(Ending iEnding) {
  switch (iEnding) {
    case kEndComplete: return "complete";
    case kEndCounterexample: return "counterexample";
    case kEndInterrupted: return "interrupted";
    case kEndRunning: break;
  }
  return "running";
}

// CRC-32 (the polynomial of zlib and PNG, reflected), bit by bit: a
// checkpoint is a few kilobytes written once a minute.
uint32_t ulCrc32(const std::string& str) {
  uint32_t ulCrc = 0xFFFFFFFFu;
  for (unsigned char ch : str) {
    ulCrc ^= ch;
    for (int i = 0; i < 8; ++i) ulCrc = (ulCrc >> 1) ^ (0xEDB88320u & (0u - (ulCrc & 1)));
  }
  return ulCrc ^ 0xFFFFFFFFu;
}

bool bReadTallies(const Json& j, Tallies* pTallies) {
  if (!j.is_object()) return false;
  for (int iTest = 0; iTest < kTests; ++iTest) {
    auto it = j.find(kTestKeys[iTest]);
    if (it == j.end() || !it->is_number_unsigned()) return false;
    pTallies->aullCount[iTest] = it->get<uint64_t>();
  }
  return true;
}

// Writes the text to szPath through a temporary file beside it.
int iReplaceFile(const std::string& strPath, const std::string& strText, std::string& strWhy) {
  const std::string strTemp = strPath + ".tmp";
  // Never through a link or into a FIFO put there in its place.
  int fd = open(strTemp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) {
    strWhy = std::strerror(errno);
    return 1;
  }
  size_t nDone = 0;
  while (nDone < strText.size()) {
    ssize_t n = write(fd, strText.data() + nDone, strText.size() - nDone);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      strWhy = std::strerror(n < 0 ? errno : EIO);
      close(fd);
      unlink(strTemp.c_str());
      return 1;
    }
    nDone += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0 || close(fd) != 0 || rename(strTemp.c_str(), strPath.c_str()) != 0) {
    strWhy = std::strerror(errno);
    unlink(strTemp.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

std::string strCheckpointCheck(const std::string& strBody) {
  char sz[16];
  std::snprintf(sz, sizeof sz, "%08x", ulCrc32(strBody));
  return sz;
}

void vWriteListHead(FILE* fp, const Interval* pInterval,
                    const std::vector<std::string>& vecStrIdentity) {
  std::fprintf(fp, "# quorvel %s\n# GMP %s\n# arguments:", QUORVEL_VERSION, gmp_version);
  for (const std::string& str : vecStrIdentity) std::fprintf(fp, " %s", str.c_str());
  std::fprintf(fp, "\n# lb: %s\n# ub: %s\nn", strDecimal(pInterval->mpzLB).c_str(),
               strDecimal(pInterval->mpzUB).c_str());
  for (const char* szKey : kTestKeys) std::fprintf(fp, "\t%s", szKey);
  std::fputc('\n', fp);
}

void vWriteListRow(FILE* fp, const mpz_t mpzN, const Verdicts* pVerdicts) {
  mpz_out_str(fp, 10, mpzN);
  for (int iTest = 0; iTest < kTests; ++iTest)
    std::fprintf(fp, "\t%d", pVerdicts->aiPass[iTest] != 0);
  std::fputc('\n', fp);
}

int iWriteJson(const Scan* pScan, const Counts& counts, Ending iEnding,
               const Counterexample* pCounterexample, double lfSeconds) {
  const Outputs* pR = pScan->pOutputs;
  Json j;
  j["version"] = QUORVEL_VERSION;
  j["gmp_version"] = gmp_version;
  j["arguments"] = pR->vecStrIdentity;
  j["lb"] = strDecimal(pScan->pInterval->mpzLB);
  j["ub"] = strDecimal(pScan->pInterval->mpzUB);
  j["candidates"] = counts.ullCandidates;
  j["pix"] = counts.ullPix;
  j["tallies"] = jsonTallies(counts.tallies);
  j["status"] = szEnding(iEnding);
  if (pCounterexample) {
    const Verdicts& v = pCounterexample->verdicts;
    Json jCe = {{"n", pCounterexample->strN},
                {"report", std::string(1, pCounterexample->chReport)},
                {"mpz13", v.iReference != 0 ? 1 : 0}};
    for (int iTest = 0; iTest < kTests; ++iTest) jCe[kTestKeys[iTest]] = v.aiPass[iTest] != 0 ? 1 : 0;
    j["counterexample"] = jCe;
  } else {
    j["counterexample"] = nullptr;
  }
  j["seconds"] = lfSeconds;
  j["threads"] = pScan->iWorkers;
  j["decades"] = jsonDecades(counts.vecDecades);
  const std::string strText = j.dump(2) + "\n";

  if (pR->strJson == "-") {
    std::fputs(strText.c_str(), pScan->fpOut);
    return iCheckWritten(pScan->fpOut, "standard output");
  }
  FILE* fp = std::fopen(pR->strJson.c_str(), "w");
  if (!fp) {
    std::fprintf(stderr, "\n ERROR: Cannot write to the JSON file %s: %s.\n", pR->strJson.c_str(),
                 std::strerror(errno));
    return 1;
  }
  std::fputs(strText.c_str(), fp);
  const std::string strName = "the JSON file " + pR->strJson;
  int iFailed = iCheckWritten(fp, strName.c_str());
  if (std::fclose(fp) != 0 && !iFailed) {
    std::fprintf(stderr, "\n ERROR: Cannot write to %s: %s.\n", strName.c_str(), std::strerror(errno));
    iFailed = 1;
  }
  return iFailed;
}

int iWriteCheckpoint(const Scan* pScan, const Counts& counts, const mpz_t mpzNext,
                     Ending iEnding, uint64_t ullListLength, double lfSeconds) {
  const Outputs* pR = pScan->pOutputs;
  Json j;
  j["format"] = kCheckpointFormat;
  j["version"] = QUORVEL_VERSION;
  j["arguments"] = pR->vecStrIdentity;
  j["lb"] = strDecimal(pScan->pInterval->mpzLB);
  j["ub"] = strDecimal(pScan->pInterval->mpzUB);
  j["next"] = strDecimal(mpzNext);
  j["finished"] = iEnding == kEndComplete || iEnding == kEndCounterexample;
  j["status"] = szEnding(iEnding);
  j["candidates"] = counts.ullCandidates;
  j["pix"] = counts.ullPix;
  j["tallies"] = jsonTallies(counts.tallies);
  j["decades"] = jsonDecades(counts.vecDecades);
  j["list_length"] = ullListLength;
  j["seconds"] = lfSeconds;
  j["check"] = strCheckpointCheck(j.dump());
  std::string strWhy;
  if (iReplaceFile(pR->strCheckpoint, j.dump(1) + "\n", strWhy) == 0) return 0;
  std::fprintf(stderr, "\n ERROR: Cannot write to the checkpoint file %s: %s.\n",
               pR->strCheckpoint.c_str(), strWhy.c_str());
  return 1;
}

int iReadCheckpoint(const char* szPath, const std::vector<std::string>& vecStrIdentity,
                    Resume* pResume, std::string& strMessage) {
  std::string strText;
  const int iText = iReadCheckpointText(szPath, &strText, strMessage);
  if (iText <= 0) return iText;
  const std::string strDamaged = std::string("The checkpoint file ") + szPath +
                                 " is damaged or not a checkpoint of quorvel; it is left as it is.";
  Json j = bShallowJson(strText) ? Json::parse(strText, nullptr, false) : Json(Json::value_t::discarded);
  if (j.is_discarded() || !j.is_object() || !j.contains("check") || !j["check"].is_string() ||
      !j.contains("format") || j["format"] != kCheckpointFormat) {
    strMessage = strDamaged;
    return -1;
  }
  const std::string strSeen = j["check"].get<std::string>();
  j.erase("check");
  if (strCheckpointCheck(j.dump()) != strSeen) {
    strMessage = strDamaged;
    return -1;
  }
  if (j.value("arguments", Json()) != Json(vecStrIdentity)) {
    std::string strTheirs;
    for (const auto& a : j.value("arguments", Json::array()))
      strTheirs += (strTheirs.empty() ? "" : " ") + (a.is_string() ? a.get<std::string>() : "?");
    strMessage = std::string("The checkpoint file ") + szPath +
                 " belongs to other arguments (" + strTheirs + "); it is left as it is.";
    return -1;
  }
  // The check held: the text is as it was signed, so no damaged disk or
  // cut write changed it.  An edited file signed again passes as well:
  // iCheckResume judges whether a run could have reached its state.
  try {
    pResume->strNext = j.at("next").get<std::string>();
    pResume->bFinished = j.at("finished").get<bool>();
    pResume->counts.ullCandidates = j.at("candidates").get<uint64_t>();
    pResume->counts.ullPix = j.at("pix").get<uint64_t>();
    if (!bReadTallies(j.at("tallies"), &pResume->counts.tallies)) throw std::exception();
    for (const Json& d : j.at("decades")) {
      Decade decade;
      decade.strX = d.at("x").get<std::string>();
      decade.ullPix = d.at("pix").get<uint64_t>();
      if (!bReadTallies(d.at("tallies"), &decade.tallies)) throw std::exception();
      pResume->counts.vecDecades.push_back(decade);
    }
    pResume->ullListLength = j.at("list_length").get<uint64_t>();
    pResume->lfSeconds = j.at("seconds").get<double>();
  } catch (const std::exception&) {
    strMessage = strDamaged;
    return -1;
  }
  return 1;
}

int iCheckResume(const Resume& resume, const Interval* pInterval, std::string& strMessage) {
  mpz_t mpzNext, mpzEnd, mpzX, mpzBelow;
  mpz_inits(mpzNext, mpzEnd, mpzX, mpzBelow, nullptr);
  const Counts& c = resume.counts;
  bool bGood = !resume.strNext.empty() && resume.strNext[0] >= '1' && resume.strNext[0] <= '9' &&
               resume.strNext.find_first_not_of("0123456789") == std::string::npos &&
               mpz_set_str(mpzNext, resume.strNext.c_str(), 10) == 0 && mpz_odd_p(mpzNext);
  // The candidate after the last: first + 2 * (number of candidates).
  mpz_set(mpzEnd, pInterval->mpzFirst);
  if (mpz_cmp(pInterval->mpzFirst, pInterval->mpzUB) <= 0) {
    mpz_sub(mpzX, pInterval->mpzUB, pInterval->mpzFirst);
    mpz_fdiv_q_2exp(mpzX, mpzX, 1);
    mpz_add_ui(mpzX, mpzX, 1);
    mpz_addmul_ui(mpzEnd, mpzX, 2);
  }
  bGood = bGood && mpz_cmp(pInterval->mpzFirst, mpzNext) <= 0 && mpz_cmp(mpzNext, mpzEnd) <= 0 &&
          (!resume.bFinished || mpz_cmp(mpzNext, mpzEnd) == 0);
  if (bGood) {
    mpz_sub(mpzX, mpzNext, pInterval->mpzFirst);
    mpz_fdiv_q_2exp(mpzX, mpzX, 1);
    bGood = mpz_cmp_ui(mpzX, c.ullCandidates) == 0 && c.ullPix <= c.ullCandidates + pInterval->ulPix;
  }
  for (uint64_t ull : c.tallies.aullCount) bGood = bGood && ull <= c.ullCandidates;
  // The standard Baillie-PSW test's first pseudoprime ends the run with a
  // report, before it is counted: no run records one.
  bGood = bGood && c.tallies.aullCount[kBPSW] == 0;
  // The decades are every power of ten in (LB, UB] below the next
  // candidate, in order, none missing: mpzBelow is the one due, the first
  // above LB to start with (1 when LB < 1).
  mpz_set_ui(mpzBelow, 1);
  if (mpz_sgn(pInterval->mpzLB) > 0) {
    const size_t nDigits = mpz_sizeinbase(pInterval->mpzLB, 10);  // exact or one too many
    mpz_ui_pow_ui(mpzBelow, 10, nDigits - 1);
    if (mpz_cmp(mpzBelow, pInterval->mpzLB) <= 0) mpz_mul_ui(mpzBelow, mpzBelow, 10);
  }
  uint64_t ullPixBelow = 0;
  for (const Decade& d : c.vecDecades) {
    if (!bGood) break;
    bGood = !d.strX.empty() && d.strX[0] == '1' &&
            d.strX.find_first_not_of('0', 1) == std::string::npos &&
            mpz_set_str(mpzX, d.strX.c_str(), 10) == 0 && mpz_cmp(mpzX, mpzBelow) == 0 &&
            mpz_cmp(mpzX, mpzNext) < 0 && mpz_cmp(mpzX, pInterval->mpzUB) <= 0 &&
            d.ullPix >= ullPixBelow && d.ullPix <= c.ullPix && d.tallies.aullCount[kBPSW] == 0;
    for (int iTest = 0; iTest < kTests; ++iTest)
      bGood = bGood && d.tallies.aullCount[iTest] <= c.tallies.aullCount[iTest];
    ullPixBelow = d.ullPix;
    mpz_mul_ui(mpzBelow, mpzBelow, 10);
  }
  // None is missing after the last either.
  bGood = bGood && !(mpz_cmp(mpzBelow, pInterval->mpzUB) <= 0 && mpz_cmp(mpzBelow, mpzNext) < 0);
  bGood = bGood && std::isfinite(resume.lfSeconds) && resume.lfSeconds >= 0;
  mpz_clears(mpzNext, mpzEnd, mpzX, mpzBelow, nullptr);
  if (!bGood)
    strMessage = "holds a state that no run of this interval reaches (position " +
                 resume.strNext.substr(0, 40) + ")";
  return bGood ? 0 : 1;
}

}  // namespace quorvel
