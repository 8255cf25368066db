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

#include "driver/candidates.h"
#include "driver/provenance.h"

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

// What the checkpoint calls itself: a file of another program, or of an
// older layout, is refused rather than misread.
const char kCheckpointFormat[] = "quorvel checkpoint 1";

// A checkpoint nests four deep (the object, its decades or binades, one of
// them, its tallies).  Writing out or comparing a parsed text recurses once per level,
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

// The keys of every tallies object are the battery's, in its order.
Json jsonTallies(const Tallies& t, const Battery& battery) {
  Json j = Json::object();
  for (int iTest = 0; iTest < battery.nTests; ++iTest)
    j[battery.aTests[iTest].strKey] = t.aullCount[iTest];
  return j;
}

Json jsonDecades(const std::vector<Decade>& vecDecades, const Battery& battery) {
  Json j = Json::array();
  for (const Decade& d : vecDecades)
    j.push_back({{"x", d.strX}, {"pix", d.ullPix}, {"tallies", jsonTallies(d.tallies, battery)}});
  return j;
}

// The battery's tests as the JSON summary describes them.
Json jsonTests(const Battery& battery) {
  Json j = Json::array();
  for (int iTest = 0; iTest < battery.nTests; ++iTest) {
    const BatteryTest& t = battery.aTests[iTest];
    j.push_back({{"key", t.strKey}, {"label", t.strLabel},
                 {"definition", t.pEntry->szDefinition.value}});
  }
  return j;
}

const char* szEnding(Ending iEnding) {
  switch (iEnding) {
    case kEndComplete: return "complete";
    case kEndCounterexample: return "counterexample";
    case kEndInterrupted: return "interrupted";
    case kEndBadInput: return "bad input";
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

bool bReadTallies(const Json& j, Tallies* pTallies, const Battery& battery) {
  if (!j.is_object()) return false;
  for (int iTest = 0; iTest < battery.nTests; ++iTest) {
    auto it = j.find(battery.aTests[iTest].strKey);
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
                    const std::vector<std::string>& vecStrIdentity, const Battery* pBattery,
                    const CandidateList* pList) {
  std::fprintf(fp, "# quorvel %s\n# GMP %s\n# arguments:", QUORVEL_VERSION, gmp_version);
  for (const std::string& str : vecStrIdentity) std::fprintf(fp, " %s", str.c_str());
  if (pList) {
    std::fprintf(fp, "\n# candidates: %s\n", pList->strName.c_str());
    const std::string strSha = strFileSha256(pList);
    if (!strSha.empty())
      std::fprintf(fp, "# sha256: %s  %llu bytes\n", strSha.c_str(),
                   static_cast<unsigned long long>(pList->ullSize));
  } else
    std::fprintf(fp, "\n# lb: %s\n# ub: %s\n", strDecimal(pInterval->mpzLB).c_str(),
                 strDecimal(pInterval->mpzUB).c_str());
  vWriteProvenanceHead(fp, strUtcNow());
  std::fputc('n', fp);
  const Battery& battery = batteryOf(pBattery);
  for (int iTest = 0; iTest < battery.nTests; ++iTest)
    std::fprintf(fp, "\t%s", battery.aTests[iTest].strKey.c_str());
  std::fputc('\n', fp);
}

void vWriteListRow(FILE* fp, const mpz_t mpzN, const Verdicts* pVerdicts) {
  mpz_out_str(fp, 10, mpzN);
  const int nTests = batteryOf(pVerdicts->pBattery).nTests;
  for (int iTest = 0; iTest < nTests; ++iTest)
    std::fprintf(fp, "\t%d", pVerdicts->aiPass[iTest] != 0);
  std::fputc('\n', fp);
}

int iWriteJson(const Scan* pScan, const Counts& counts, Ending iEnding,
               const Counterexample* pCounterexample, double lfSeconds) {
  const Outputs* pR = pScan->pOutputs;
  const Battery& battery = batteryOf(pScan->pBattery);
  Json j;
  j["version"] = QUORVEL_VERSION;
  j["gmp_version"] = gmp_version;
  j["arguments"] = pR->vecStrIdentity;
  CandidateList* pList = pScan->pList;
  j["lb"] = pList ? Json() : Json(strDecimal(pScan->pInterval->mpzLB));
  j["ub"] = pList ? Json() : Json(strDecimal(pScan->pInterval->mpzUB));
  j["candidates"] = counts.ullCandidates;
  j["pix"] = counts.ullPix;
  j["tallies"] = jsonTallies(counts.tallies, battery);
  j["status"] = szEnding(iEnding);
  if (pCounterexample) {
    const Verdicts& v = pCounterexample->verdicts;
    Json jCe = {{"n", pCounterexample->strN},
                {"report", std::string(1, pCounterexample->chReport)},
                {"mpz13", v.iReference != 0 ? 1 : 0}};
    for (int iTest = 0; iTest < battery.nTests; ++iTest)
      jCe[battery.aTests[iTest].strKey] = v.aiPass[iTest] != 0 ? 1 : 0;
    j["counterexample"] = jCe;
  } else {
    j["counterexample"] = nullptr;
  }
  j["seconds"] = lfSeconds;
  j["threads"] = pScan->iWorkers;
  // A list out of order has no counts at powers of ten or two.
  if (counts.bOrdered) {
    j["decades"] = jsonDecades(counts.vecDecades, battery);
    j["binades"] = jsonDecades(counts.vecBinades, battery);
  }
  j["tests"] = jsonTests(battery);
  if (pList) {
    uint64_t ullBytes = 0;
    const std::string strSha = strListSha256(pList, iEnding == kEndComplete, &ullBytes);
    Json jIn;
    jIn["name"] = pList->strName;
    jIn["bytes"] = ullBytes;
    jIn["sha256"] = strSha;
    jIn["lines_read"] = pList->ullMergedLine;
    jIn["lines"] = pList->bLinesGiven ? Json(std::to_string(pList->ullFirstLine) + ":" +
                                             std::to_string(pList->ullLastLine))
                                      : Json();
    jIn["ordered"] = counts.bOrdered;
    // The ends of what was judged: whether parts of a list follow in order.
    jIn["first"] = counts.strFirst.empty() ? Json() : Json(counts.strFirst);
    jIn["last"] = counts.strLast.empty() ? Json() : Json(counts.strLast);
    j["input"] = jIn;
  }
  Json jProv;
  jProv["commit"] = szBuildCommit();
  jProv["dirty"] = iBuildDirty() < 0 ? Json() : Json(iBuildDirty() == 1);
  jProv["compiler"] = szCompiler();
  jProv["cpu"] = strCpuModel();
  jProv["started"] = pR->strStarted;
  jProv["ended"] = strUtcNow();
  j["provenance"] = jProv;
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
  const Battery& battery = batteryOf(pScan->pBattery);
  Json j;
  j["format"] = kCheckpointFormat;
  j["version"] = QUORVEL_VERSION;
  j["arguments"] = pR->vecStrIdentity;
  j["identity"] = vecStrRunIdentity(pScan->pInterval, pR->vecStrIdentity);
  j["lb"] = strDecimal(pScan->pInterval->mpzLB);
  j["ub"] = strDecimal(pScan->pInterval->mpzUB);
  j["next"] = strDecimal(mpzNext);
  j["finished"] = iEnding == kEndComplete || iEnding == kEndCounterexample;
  j["status"] = szEnding(iEnding);
  j["candidates"] = counts.ullCandidates;
  j["pix"] = counts.ullPix;
  j["tallies"] = jsonTallies(counts.tallies, battery);
  j["decades"] = jsonDecades(counts.vecDecades, battery);
  j["binades"] = jsonDecades(counts.vecBinades, battery);
  j["list_length"] = ullListLength;
  j["seconds"] = lfSeconds;
  if (const CandidateList* pList = pScan->pList) {
    // Where the list's reading resumes, and what the bytes before it were.
    j["line"] = pList->ullMergedLine;
    j["byte"] = pList->ullMergedByte;
    j["size"] = pList->ullSize;
    j["sha256"] = pList->shaMerged.strHex();
    j["ordered"] = counts.bOrdered;
    j["last"] = counts.strLast;
    j["first"] = counts.strFirst;
  }
  j["started"] = pR->strStarted;
  j["check"] = strCheckpointCheck(j.dump());
  std::string strWhy;
  if (iReplaceFile(pR->strCheckpoint, j.dump(1) + "\n", strWhy) == 0) return 0;
  std::fprintf(stderr, "\n ERROR: Cannot write to the checkpoint file %s: %s.\n",
               pR->strCheckpoint.c_str(), strWhy.c_str());
  return 1;
}

int iReadCheckpoint(const char* szPath, const std::vector<std::string>& vecStrIdentity,
                    Resume* pResume, std::string& strMessage, const Interval* pInterval,
                    const Battery* pBattery) {
  const Battery& battery = batteryOf(pBattery);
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
  // The identity by values where the checkpoint has one; a checkpoint of an
  // older quorvel has only the arguments as typed.
  const bool bByValue = pInterval && j.contains("identity");
  const std::vector<std::string> vecStrOurs =
      bByValue ? vecStrRunIdentity(pInterval, vecStrIdentity) : vecStrIdentity;
  const Json& jTheirs = bByValue ? j["identity"] : j.value("arguments", Json());
  if (jTheirs != Json(vecStrOurs)) {
    auto strJoined = [](const Json& jList) {
      std::string str;
      if (jList.is_array())
        for (const auto& a : jList)
          str += (str.empty() ? "" : " ") + (a.is_string() ? a.get<std::string>() : "?");
      return str;
    };
    strMessage = std::string("The checkpoint file ") + szPath + " belongs to other arguments (" +
                 strJoined(jTheirs) + "; this run: " + strJoined(Json(vecStrOurs)) +
                 "); it is left as it is.";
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
    if (!bReadTallies(j.at("tallies"), &pResume->counts.tallies, battery))
      throw std::exception();
    for (const char* szPowers : {"decades", "binades"})
      for (const Json& d : j.at(szPowers)) {
        Decade decade{};  // the tallies beyond the battery stay 0
        decade.strX = d.at("x").get<std::string>();
        decade.ullPix = d.at("pix").get<uint64_t>();
        if (!bReadTallies(d.at("tallies"), &decade.tallies, battery)) throw std::exception();
        (szPowers[0] == 'd' ? pResume->counts.vecDecades : pResume->counts.vecBinades)
            .push_back(decade);
      }
    pResume->ullListLength = j.at("list_length").get<uint64_t>();
    pResume->lfSeconds = j.at("seconds").get<double>();
    pResume->strStarted = j.value("started", std::string());
    if (j.contains("line")) {
      pResume->bList = true;
      pResume->ullLine = j.at("line").get<uint64_t>();
      pResume->ullByte = j.at("byte").get<uint64_t>();
      pResume->ullSize = j.at("size").get<uint64_t>();
      pResume->strSha256 = j.at("sha256").get<std::string>();
      pResume->counts.bOrdered = j.at("ordered").get<bool>();
      pResume->counts.strLast = j.at("last").get<std::string>();
      // A checkpoint written before "first" was kept resumes without it.
      pResume->counts.strFirst = j.value("first", std::string());
    }
  } catch (const std::exception&) {
    strMessage = strDamaged;
    return -1;
  }
  return 1;
}

int iCheckResume(const Resume& resume, const Interval* pInterval, std::string& strMessage,
                 const Battery* pBattery) {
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
  // A pseudoprime of a test of report B's role (the standard Baillie-PSW
  // test by default) ends the run with a report before it is counted: no
  // run records one.
  const Battery& battery = batteryOf(pBattery);
  for (int iTest = 0; iTest < battery.nTests; ++iTest)
    bGood = bGood && !(battery.aTests[iTest].pEntry->bReportB && c.tallies.aullCount[iTest]);
  // The decades (binades) are every power of ten (two) in (LB, UB] below
  // the next candidate, in order, none missing: mpzBelow is the one due,
  // the first above LB to start with (1 when LB < 1).
  for (const std::vector<Decade>* pvec : {&c.vecDecades, &c.vecBinades}) {
    const bool bTen = pvec == &c.vecDecades;
    mpz_set_ui(mpzBelow, 1);
    if (mpz_sgn(pInterval->mpzLB) > 0) {
      if (bTen) {
        const size_t nDigits = mpz_sizeinbase(pInterval->mpzLB, 10);  // exact or one too many
        mpz_ui_pow_ui(mpzBelow, 10, nDigits - 1);
        if (mpz_cmp(mpzBelow, pInterval->mpzLB) <= 0) mpz_mul_ui(mpzBelow, mpzBelow, 10);
      } else {
        mpz_mul_2exp(mpzBelow, mpzBelow, mpz_sizeinbase(pInterval->mpzLB, 2));
      }
    }
    uint64_t ullPixBelow = 0;
    for (const Decade& d : *pvec) {
      if (!bGood) break;
      bGood = !d.strX.empty() && d.strX[0] >= '1' && d.strX[0] <= '9' &&
              d.strX.find_first_not_of("0123456789") == std::string::npos &&
              mpz_set_str(mpzX, d.strX.c_str(), 10) == 0 && mpz_cmp(mpzX, mpzBelow) == 0 &&
              mpz_cmp(mpzX, mpzNext) < 0 && mpz_cmp(mpzX, pInterval->mpzUB) <= 0 &&
              d.ullPix >= ullPixBelow && d.ullPix <= c.ullPix;
      for (int iTest = 0; iTest < battery.nTests; ++iTest)
        bGood = bGood && d.tallies.aullCount[iTest] <= c.tallies.aullCount[iTest] &&
                !(battery.aTests[iTest].pEntry->bReportB && d.tallies.aullCount[iTest]);
      ullPixBelow = d.ullPix;
      if (bTen)
        mpz_mul_ui(mpzBelow, mpzBelow, 10);
      else
        mpz_mul_2exp(mpzBelow, mpzBelow, 1);
    }
    // None is missing after the last either.
    bGood = bGood && !(mpz_cmp(mpzBelow, pInterval->mpzUB) <= 0 && mpz_cmp(mpzBelow, mpzNext) < 0);
  }
  bGood = bGood && std::isfinite(resume.lfSeconds) && resume.lfSeconds >= 0;
  mpz_clears(mpzNext, mpzEnd, mpzX, mpzBelow, nullptr);
  if (!bGood)
    strMessage = "holds a state that no run of this interval reaches (position " +
                 resume.strNext.substr(0, 40) + ")";
  return bGood ? 0 : 1;
}

}  // namespace quorvel
