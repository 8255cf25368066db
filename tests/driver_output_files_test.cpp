// The files behind the survey's research outputs, as the program meets
// them: failed writes of the list (a full device, a file size limit) end
// the run with a message and a checkpoint that still matches the list; a
// checkpoint path that is no regular file or is too large is refused at
// once and left alone; two outputs on one file are refused; a second run on
// the same checkpoint is refused naming the first one's process; a closed
// pipe ends the run with the outputs written; an unwritable JSON file is
// found before the scan; forged checkpoint states are refused.
#include "driver_outputs.h"
#include "driver_spawn.h"

#include "driver/driver.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

namespace {

using qvtest::maskTime;
using qvtest::readFile;
using qvtest::runQuorvel;

bool bExists(const std::string& strPath) {
  struct stat st;
  return lstat(strPath.c_str(), &st) == 0;
}

// Runs the program under a file size limit of ullBytes, SIGXFSZ ignored
// (so that a write beyond it fails with EFBIG, as on a full disk).
qvtest::Result runLimited(const std::vector<std::string>& args, rlim_t ullBytes) {
  struct rlimit rlOld;
  getrlimit(RLIMIT_FSIZE, &rlOld);
  struct sigaction saIgnore = {}, saOld;
  saIgnore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &saIgnore, &saOld);
  struct rlimit rl = {ullBytes, rlOld.rlim_max};
  setrlimit(RLIMIT_FSIZE, &rl);
  qvtest::Child child = qvtest::spawnQuorvel(args);
  setrlimit(RLIMIT_FSIZE, &rlOld);
  sigaction(SIGXFSZ, &saOld, nullptr);
  return qvtest::finish(&child);
}

// Reads the child's streams until it ends, for at most iMillis ms; one
// still running then is killed and counted as hung.
qvtest::Result finishWithin(qvtest::Child* pChild, int iMillis, bool* pbHung) {
  qvtest::pump(pChild, iMillis);
  *pbHung = pChild->fdOut >= 0 || pChild->fdErr >= 0;
  if (*pbHung) kill(pChild->pid, SIGKILL);
  return qvtest::finish(pChild);
}

TEST(DriverOutputFiles, FailedListWritesEndTheRunWithAMessage) {
  qvtest::ScratchDir dir;
  // /dev/full refuses every write; without --checkpoint this ended with
  // status 0 before.
  auto r = runQuorvel({"--quiet", "--list=/dev/full", "100000"});
  EXPECT_EQ(r.iExit, 1);
  EXPECT_NE(r.err.find("\n ERROR: Cannot write to the list file /dev/full: No space left on "
                       "device.\n"),
            std::string::npos)
      << r.err;
  auto rJson = runQuorvel({"--quiet", "--json=/dev/full", "1000"});
  EXPECT_EQ(rJson.iExit, 1);
  EXPECT_NE(rJson.err.find("Cannot write to the JSON file /dev/full: No space left on device."),
            std::string::npos);
  // A list cut by a file size limit of 4096 bytes, which left a list cut
  // inside a row and status 0.
  const std::string strList = dir / "big.tsv";
  auto rCut = runLimited({"--quiet", "--list=" + strList, "1000000"}, 4096);
  EXPECT_EQ(rCut.iExit, 1);
  EXPECT_NE(rCut.err.find("Cannot write to the list file " + strList + ": File too large."),
            std::string::npos)
      << rCut.err;
}

TEST(DriverOutputFiles, ListCutByAFullDiskResumesToTheWholeList) {
  // The checkpoint written after the failed write recorded the list's length
  // as stdio counted it, beyond what reached the file: the resumed list had
  // rows missing and a torn one.
  qvtest::ScratchDir dir;
  const std::vector<std::string> args = {
      "--quiet", "--threads=1", "--list=" + (dir / "list.tsv"), "--json=" + (dir / "run.json"),
      "--checkpoint=" + (dir / "run.checkpoint"), "--checkpoint-every=0.02", "0", "600000"};
  auto rWhole = runQuorvel(args);
  ASSERT_EQ(rWhole.iExit, 0);
  const std::string strWhole = qvtest::maskStarted(readFile(dir / "list.tsv"));
  ASSERT_GT(strWhole.size(), 7000u);
  for (rlim_t ullLimit : {3000, 5000, 7000}) {
    SCOPED_TRACE(ullLimit);
    std::remove((dir / "list.tsv").c_str());
    std::remove((dir / "run.checkpoint").c_str());
    auto rFull = runLimited(args, ullLimit);
    EXPECT_EQ(rFull.iExit, 1);
    EXPECT_NE(rFull.err.find("File too large."), std::string::npos) << rFull.err;
    auto rResumed = runQuorvel(args);
    EXPECT_EQ(rResumed.iExit, 0) << rResumed.err;
    EXPECT_EQ(maskTime(rResumed.out), maskTime(rWhole.out));
    EXPECT_EQ(qvtest::maskStarted(readFile(dir / "list.tsv")), strWhole);
  }
}

TEST(DriverOutputFiles, CheckpointThatIsNoRegularFileIsRefusedAndLeftAlone) {
  qvtest::ScratchDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
  qvtest::writeFile(dir / "real", "{}");
  ASSERT_EQ(symlink((dir / "real").c_str(), (dir / "link").c_str()), 0);
  // One byte above the limit: /dev/full grew the reader to gigabytes.
  qvtest::writeFile(dir / "huge", std::string(quorvel::kMaxCheckpointBytes + 1, ' '));
  const std::string kNotRegular = " is not a regular file; it is left as it is.\n";
  struct {
    std::string strPath;
    std::string strErr;
  } const kCases[] = {
      {"/dev/full", kNotRegular},
      {dir / "fifo", kNotRegular},  // blocked in open for ever, deaf to SIGTERM
      {dir / "folder", kNotRegular},
      {dir / "link", kNotRegular},  // the rename would replace the link
      {dir / "huge", " is larger than a checkpoint (1048576 bytes); it is left as it is.\n"},
  };
  for (const auto& c : kCases) {
    qvtest::Child child = qvtest::spawnQuorvel({"--quiet", "--checkpoint=" + c.strPath, "1000"});
    bool bHung = false;
    auto r = finishWithin(&child, 10000, &bHung);
    EXPECT_FALSE(bHung) << c.strPath;
    EXPECT_EQ(r.iExit, 1) << c.strPath;
    EXPECT_EQ(r.err, "\n ERROR: The checkpoint file " + c.strPath + c.strErr);
    EXPECT_FALSE(bExists(c.strPath + ".tmp")) << c.strPath;
  }
  EXPECT_FALSE(bExists("/dev/full.lock"));  // nothing created beside a device
  // A link in the temporary file's place: writing through it would have cut
  // the file it points to.
  qvtest::writeFile(dir / "victim", "kept\n");
  ASSERT_EQ(symlink((dir / "victim").c_str(), (dir / "state.tmp").c_str()), 0);
  auto rTemp = runQuorvel({"--quiet", "--checkpoint=" + (dir / "state"), "1000"});
  EXPECT_EQ(rTemp.iExit, 1);
  EXPECT_EQ(rTemp.err, "\n ERROR: The checkpoint's temporary file " + (dir / "state.tmp") +
                           " is not a regular file; it is left as it is.\n");
  EXPECT_EQ(readFile(dir / "victim"), "kept\n");
  struct stat st;
  EXPECT_TRUE(lstat((dir / "link").c_str(), &st) == 0 && S_ISLNK(st.st_mode));
  EXPECT_TRUE(lstat((dir / "fifo").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
}

TEST(DriverOutputFiles, TwoOutputsOnOneFileAreRefused) {
  qvtest::ScratchDir dir;
  qvtest::writeFile(dir / "old.tsv", "kept\n");
  ASSERT_EQ(link((dir / "old.tsv").c_str(), (dir / "hard.tsv").c_str()), 0);
  ASSERT_EQ(symlink((dir / "old.tsv").c_str(), (dir / "soft.tsv").c_str()), 0);
  ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
  const std::string x = dir / "x.tsv";
  struct {
    std::vector<std::string> args;
    std::string strErr;
  } const kCases[] = {
      {{"--list=" + x, "--json=" + x}, "--list=" + x + " and --json=" + x},
      {{"--list=" + x, "--checkpoint=" + x}, "--list=" + x + " and --checkpoint=" + x},
      {{"--json=" + (dir / "sub/../y"), "--list=" + (dir / "y")},
       "--list=" + (dir / "y") + " and --json=" + (dir / "sub/../y")},
      {{"--list=" + (dir / "old.tsv"), "--json=" + (dir / "hard.tsv")},
       "--list=" + (dir / "old.tsv") + " and --json=" + (dir / "hard.tsv")},
      {{"--list=" + (dir / "soft.tsv"), "--json=" + (dir / "old.tsv")},
       "--list=" + (dir / "soft.tsv") + " and --json=" + (dir / "old.tsv")},
      {{"--list=" + (dir / "c.lock"), "--checkpoint=" + (dir / "c")},
       "--list=" + (dir / "c.lock") + " and the checkpoint's lock file " + (dir / "c.lock")},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> args = c.args;
    args.push_back("1000");
    auto r = runQuorvel(args);
    EXPECT_EQ(r.iExit, 1) << c.strErr;
    EXPECT_EQ(r.err, "\n ERROR: " + c.strErr +
                         " name the same file; each output needs a file of its own.\n");
    EXPECT_EQ(readFile(dir / "old.tsv"), "kept\n");
    EXPECT_FALSE(bExists(x) || bExists(dir / "y") || bExists(dir / "c") ||
                 bExists(dir / "c.lock"));
  }
  // Character devices take any number of outputs.
  auto r = runQuorvel({"--list=/dev/null", "--json=/dev/null", "1000"});
  EXPECT_EQ(r.iExit, 0);
}

TEST(DriverOutputFiles, SecondRunOnTheSameCheckpointIsRefusedAtOnce) {
  qvtest::ScratchDir dir;
  const std::vector<std::string> args = {
      "--threads=1", "--list=" + (dir / "list.tsv"), "--checkpoint=" + (dir / "run.checkpoint"),
      "--checkpoint-every=0", "0", "1e9"};
  qvtest::Child first = qvtest::spawnQuorvel(args);
  qvtest::pump(&first, 60000, "Pix=", 2);
  const std::string strList = readFile(dir / "list.tsv");
  qvtest::Child second = qvtest::spawnQuorvel(args);
  bool bHung = false;
  auto rSecond = finishWithin(&second, 10000, &bHung);
  EXPECT_FALSE(bHung) << "the second run went on";
  EXPECT_EQ(rSecond.iExit, 1);
  EXPECT_EQ(rSecond.err, "\n ERROR: The checkpoint file " + (dir / "run.checkpoint") +
                             " is in use by another run (process " + std::to_string(first.pid) +
                             "); nothing was written.\n");
  EXPECT_EQ(readFile(dir / "run.checkpoint.lock"), std::to_string(first.pid) + "\n");
  kill(first.pid, SIGINT);
  auto rFirst = qvtest::finish(&first);
  EXPECT_EQ(rFirst.iExit, SIGINT);
  // The first run's list grew on: the second one neither cut nor wrote it.
  EXPECT_EQ(readFile(dir / "list.tsv").compare(0, strList.size(), strList), 0);
  // The lock ends with its holder.
  std::vector<std::string> argsShort = args;
  argsShort.back() = "1e4";
  std::remove((dir / "run.checkpoint").c_str());
  EXPECT_EQ(runQuorvel(argsShort).iExit, 0);
}

TEST(DriverOutputFiles, ClosedPipeEndsTheRunWithItsOutputs) {
  qvtest::ScratchDir dir;
  const std::vector<std::string> args = {
      "--threads=1", "--list=" + (dir / "list.tsv"), "--json=" + (dir / "run.json"),
      "--checkpoint=" + (dir / "run.checkpoint"), "--checkpoint-every=0.05", "0", "1000000"};
  auto rWhole = runQuorvel(args);
  ASSERT_EQ(rWhole.iExit, 0);
  const std::string strList = qvtest::maskStarted(readFile(dir / "list.tsv"));
  nlohmann::json jWhole = nlohmann::json::parse(readFile(dir / "run.json"));
  qvtest::eraseVolatile(jWhole);

  // Standard output closed (`| true`): died of SIGPIPE with the list's last
  // rows unwritten and no JSON.
  for (const char* strFile : {"list.tsv", "run.json", "run.checkpoint"})
    std::remove((dir / strFile).c_str());
  qvtest::Child child = qvtest::spawnQuorvel(args);
  close(child.fdOut);
  child.fdOut = -1;
  auto r = qvtest::finish(&child);
  EXPECT_EQ(r.iSignal, 0);
  EXPECT_EQ(r.iExit, 1);
  EXPECT_NE(r.err.find("\n ERROR: Cannot write to standard output: Broken pipe.\n"),
            std::string::npos)
      << r.err.substr(r.err.size() > 300 ? r.err.size() - 300 : 0);
  EXPECT_EQ(qvtest::maskStarted(readFile(dir / "list.tsv")), strList);
  nlohmann::json j = nlohmann::json::parse(readFile(dir / "run.json"));
  qvtest::eraseVolatile(j);
  EXPECT_EQ(j, jWhole);

  // Standard error closed in the middle: the run ends at the next progress
  // line, as for a signal, and resumes to the same end.
  for (const char* strFile : {"list.tsv", "run.json", "run.checkpoint"})
    std::remove((dir / strFile).c_str());
  child = qvtest::spawnQuorvel(args);
  qvtest::pump(&child, 60000, "Pix=", 3);
  close(child.fdErr);
  child.fdErr = -1;
  r = qvtest::finish(&child);
  EXPECT_EQ(r.iSignal, 0);
  EXPECT_EQ(r.iExit, 1);
  EXPECT_EQ(r.out, "\n");
  EXPECT_EQ(nlohmann::json::parse(readFile(dir / "run.json"))["status"], "interrupted");
  auto rResumed = runQuorvel(args);
  EXPECT_EQ(rResumed.iExit, 0);
  EXPECT_EQ(maskTime(rResumed.out), maskTime(rWhole.out));
  EXPECT_EQ(qvtest::maskStarted(readFile(dir / "list.tsv")), strList);
}

TEST(DriverOutputFiles, UnwritableJsonFileIsFoundBeforeTheScan) {
  qvtest::ScratchDir dir;
  // A survey of hours: refused at once, not at its end.
  qvtest::Child child = qvtest::spawnQuorvel(
      {"--quiet", "--list=" + (dir / "list.tsv"), "--json=" + (dir / "none/run.json"), "0", "1e11"});
  bool bHung = false;
  auto r = finishWithin(&child, 10000, &bHung);
  EXPECT_FALSE(bHung);
  EXPECT_EQ(r.iExit, 1);
  EXPECT_EQ(r.err, "\n ERROR: Cannot write to the JSON file " + (dir / "none/run.json") +
                       ": No such file or directory.\n");
  // A JSON file that can be created is not left behind by the test.
  child = qvtest::spawnQuorvel({"--json=" + (dir / "run.json"), "0", "1e11"});
  qvtest::pump(&child, 60000, "Pix=", 1);
  EXPECT_FALSE(bExists(dir / "run.json"));
  kill(child.pid, SIGINT);
  EXPECT_EQ(qvtest::finish(&child).iExit, SIGINT);
  EXPECT_TRUE(bExists(dir / "run.json"));
}

// The checkpoint with its check value made again, as a forger would.
std::string strSigned(nlohmann::ordered_json j) {
  j.erase("check");
  j["check"] = quorvel::strCheckpointCheck(j.dump());
  return j.dump(1) + "\n";
}

TEST(DriverOutputFiles, ForgedCheckpointStatesAreRefused) {
  qvtest::ScratchDir dir;
  const std::string strCheckpoint = dir / "run.checkpoint";
  const std::vector<std::string> args = {"--quiet", "--list=" + (dir / "list.tsv"),
                                         "--checkpoint=" + strCheckpoint, "0", "30000"};
  auto rWhole = runQuorvel(args);
  ASSERT_EQ(rWhole.iExit, 0);
  const nlohmann::ordered_json jGood = nlohmann::ordered_json::parse(readFile(strCheckpoint));
  const std::string strList = readFile(dir / "list.tsv");
  ASSERT_EQ(jGood["decades"].size(), 5u);  // 1, 10, ..., 10^4
  const uint64_t ullLength = jGood["list_length"];
  const std::string kState = "\n ERROR: The checkpoint file " + strCheckpoint +
                             " holds a state that no run of this interval reaches (position 30001)"
                             "; it is left as it is.\n";
  struct {
    const char* szWhat;
    void (*forge)(nlohmann::ordered_json&);
    std::string strErr;
  } const kCases[] = {
      {"one candidate more than next says",
       [](nlohmann::ordered_json& j) { j["candidates"] = j["candidates"].get<uint64_t>() + 1; },
       kState},
      {"a standard Baillie-PSW pseudoprime counted",
       [](nlohmann::ordered_json& j) { j["tallies"]["bpsw"] = 1; }, kState},
      {"a decade missing in the middle",
       [](nlohmann::ordered_json& j) { j["decades"].erase(2); }, kState},
      {"the last decade missing", [](nlohmann::ordered_json& j) { j["decades"].erase(4); },
       kState},
      {"a list length inside a row",
       [](nlohmann::ordered_json& j) { j["list_length"] = j["list_length"].get<uint64_t>() - 3; },
       "\n ERROR: The checkpoint file " + strCheckpoint + " records a list length (" +
           std::to_string(ullLength - 3) + " bytes) that does not end a row of " +
           (dir / "list.tsv") + "; both are left as they are.\n"},
  };
  for (const auto& c : kCases) {
    nlohmann::ordered_json j = jGood;
    c.forge(j);
    const std::string strForged = strSigned(j);
    qvtest::writeFile(strCheckpoint, strForged);
    auto r = runQuorvel(args);
    EXPECT_EQ(r.iExit, 1) << c.szWhat;
    EXPECT_EQ(r.err, c.strErr) << c.szWhat;
    EXPECT_EQ(readFile(strCheckpoint), strForged) << c.szWhat;
    EXPECT_EQ(readFile(dir / "list.tsv"), strList) << c.szWhat;
  }
  // Signed again unchanged, the checkpoint is the run's own.
  qvtest::writeFile(strCheckpoint, strSigned(jGood));
  auto r = runQuorvel(args);
  EXPECT_EQ(r.iExit, 0);
  EXPECT_EQ(maskTime(r.out), maskTime(rWhole.out));
}

}  // namespace
