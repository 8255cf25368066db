// Tests of the file helpers: the order of attempts of __iXOpen (name as
// given, bare name, PATH) and what szFound holds after each, over a
// temporary directory tree with a PATH set by the test; the size helpers on
// directories, empty files, permission bits and sizes beyond 32 bits.
#include <gtest/gtest.h>

#include "util.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void vWriteFile(const std::string& sPath, const std::string& sText, mode_t mode = 0644) {
  FILE* fp = std::fopen(sPath.c_str(), "wb");
  ASSERT_NE(fp, nullptr) << sPath;
  std::fwrite(sText.data(), 1, sText.size(), fp);
  std::fclose(fp);
  ASSERT_EQ(chmod(sPath.c_str(), mode), 0);
}

std::string sReadAll(FILE* fp) {
  std::string s;
  int ch;
  while ((ch = std::fgetc(fp)) != EOF) s += static_cast<char>(ch);
  return s;
}

// A tree under a fresh temporary directory, entered as the current
// directory:  cwd/here.dat, cwd/a.dat, d1/a.dat, d2/a.dat, d2/b.dat.
// PATH and the current directory are restored afterwards.
class XOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char szTemplate[] = "/tmp/quorvel_files_XXXXXX";
    ASSERT_NE(mkdtemp(szTemplate), nullptr);
    sRoot = szTemplate;
    char szCwd[4096];
    ASSERT_NE(getcwd(szCwd, sizeof szCwd), nullptr);
    sOldCwd = szCwd;
    const char* szPath = std::getenv("PATH");
    bHadPath = szPath != nullptr;
    if (bHadPath) sOldPath = szPath;
    for (const char* szDir : {"/cwd", "/d1", "/d2"})
      ASSERT_EQ(mkdir((sRoot + szDir).c_str(), 0755), 0);
    vWriteFile(sRoot + "/cwd/here.dat", "cwd here");
    vWriteFile(sRoot + "/cwd/a.dat", "cwd a");
    vWriteFile(sRoot + "/d1/a.dat", "d1 a");
    vWriteFile(sRoot + "/d2/a.dat", "d2 a");
    vWriteFile(sRoot + "/d2/b.dat", "d2 b");
    ASSERT_EQ(chdir((sRoot + "/cwd").c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(sOldCwd.c_str()), 0);
    if (bHadPath) setenv("PATH", sOldPath.c_str(), 1); else unsetenv("PATH");
    ASSERT_EQ(std::system(("rm -rf '" + sRoot + "'").c_str()), 0);
  }
  // Opens szName; on success returns the file's text and closes it.
  std::string sOpen(const char* szName, const char* szMode, int iExpected) {
    FILE* fp = reinterpret_cast<FILE*>(this);  // must be overwritten
    EXPECT_EQ(__iXOpen(&fp, szFound, szName, szMode), iExpected) << szName;
    if (!fp) return "<null>";
    std::string s = sReadAll(fp);
    std::fclose(fp);
    return s;
  }
  std::string sRoot, sOldCwd, sOldPath;
  bool bHadPath = false;
  char szFound[4096] = "untouched";
};

TEST_F(XOpenTest, NameAsGivenOpensAtOnce) {
  setenv("PATH", (sRoot + "/d1").c_str(), 1);
  EXPECT_EQ(sOpen("a.dat", "r", 1), "cwd a");
  EXPECT_STREQ(szFound, "a.dat");
  const std::string sAbs = sRoot + "/d2/b.dat";
  EXPECT_EQ(sOpen(sAbs.c_str(), "rb", 1), "d2 b");
  EXPECT_EQ(std::string(szFound), sAbs);
}

TEST_F(XOpenTest, MissingDirectoryFallsBackToBareName) {
  unsetenv("PATH");
  EXPECT_EQ(sOpen("no/such/dir/here.dat", "r", 1), "cwd here");
  EXPECT_STREQ(szFound, "here.dat");
}

TEST_F(XOpenTest, ColonAndBackslashAreOrdinaryCharacters) {
  unsetenv("PATH");
  vWriteFile(sRoot + "/cwd/c:x\\y.dat", "odd name");
  EXPECT_EQ(sOpen("c:x\\y.dat", "r", 1), "odd name");
  EXPECT_STREQ(szFound, "c:x\\y.dat");
  EXPECT_EQ(sOpen("zz/c:x\\y.dat", "r", 1), "odd name");
  EXPECT_STREQ(szFound, "c:x\\y.dat");
}

TEST_F(XOpenTest, PathEntriesWithAndWithoutTrailingSlash) {
  // Empty fields are skipped; an entry ending in '/' gets no second one.
  setenv("PATH", ("::" + sRoot + "/nowhere:" + sRoot + "/d1/::" + sRoot + "/d2:").c_str(), 1);
  EXPECT_EQ(sOpen("x/a.dat", "rt", 1), "cwd a");  // the bare name comes first
  ASSERT_EQ(unlink((sRoot + "/cwd/a.dat").c_str()), 0);
  EXPECT_EQ(sOpen("x/a.dat", "rt", 1), "d1 a");
  EXPECT_EQ(std::string(szFound), sRoot + "/d1/a.dat");
  EXPECT_EQ(sOpen("b.dat", "r", 1), "d2 b");
  EXPECT_EQ(std::string(szFound), sRoot + "/d2/b.dat");
}

TEST_F(XOpenTest, NotFoundAnywhere) {
  setenv("PATH", (sRoot + "/d1:" + sRoot + "/d2").c_str(), 1);
  EXPECT_EQ(sOpen("q/none.dat", "r", 0), "<null>");
  EXPECT_STREQ(szFound, "");
}

TEST_F(XOpenTest, UnsetPathLeavesBareNameInFound) {
  unsetenv("PATH");
  EXPECT_EQ(sOpen("q/b.dat", "r", 0), "<null>");
  EXPECT_STREQ(szFound, "b.dat");
}

TEST_F(XOpenTest, EmptyPathHasNoDirectories) {
  setenv("PATH", "", 1);
  EXPECT_EQ(sOpen("q/b.dat", "r", 0), "<null>");
  EXPECT_STREQ(szFound, "");
}

TEST_F(XOpenTest, NullFoundIsAllowed) {
  setenv("PATH", (sRoot + "/d2").c_str(), 1);
  FILE* fp = nullptr;
  ASSERT_EQ(__iXOpen(&fp, nullptr, "q/b.dat", "r"), 1);
  EXPECT_EQ(sReadAll(fp), "d2 b");
  std::fclose(fp);
}

// PATH is outside input: modes that may create, truncate or write a file
// try only the name as given.
TEST_F(XOpenTest, WritingModesNeverSearch) {
  setenv("PATH", (sRoot + "/d1").c_str(), 1);
  for (const char* szMode : {"w", "wb", "a", "r+", "rb+", "w+"}) {
    EXPECT_EQ(sOpen("q/a.dat", szMode, 0), "<null>") << szMode;
    EXPECT_STREQ(szFound, "") << szMode;
  }
  FILE* fp = std::fopen((sRoot + "/d1/a.dat").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(sReadAll(fp), "d1 a");  // neither truncated nor appended to
  std::fclose(fp);
  fp = std::fopen((sRoot + "/cwd/a.dat").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(sReadAll(fp), "cwd a");
  std::fclose(fp);
  // The name as given is still created in a writing mode.
  FILE* fpNew = nullptr;
  ASSERT_EQ(__iXOpen(&fpNew, szFound, "new.dat", "w"), 1);
  std::fclose(fpNew);
  EXPECT_STREQ(szFound, "new.dat");
}

// A name ending in '/' has an empty bare name; joined to a PATH directory it
// would open the directory itself.
TEST_F(XOpenTest, EmptyBareNameIsNotSearched) {
  setenv("PATH", (sRoot + "/d1").c_str(), 1);
  EXPECT_EQ(sOpen("q/", "r", 0), "<null>");
  EXPECT_STREQ(szFound, "");
}

// Regression: fixed 512-byte work buffers overflowed with an ordinary PATH
// or a deep directory; the texts are sized to their contents.
TEST_F(XOpenTest, LongPathAndDeepDirectory) {
  std::string sDeep = sRoot;
  for (int i = 0; i < 3; ++i) {
    sDeep += "/" + std::string(200, static_cast<char>('k' + i));
    ASSERT_EQ(mkdir(sDeep.c_str(), 0755), 0);
  }
  vWriteFile(sDeep + "/deep.dat", "deep");
  std::string sPath;
  for (int i = 0; i < 40; ++i) sPath += sRoot + "/missing" + std::to_string(i) + ":";
  sPath += sDeep + "/";
  ASSERT_GT(sPath.size(), 2000u);
  setenv("PATH", sPath.c_str(), 1);
  EXPECT_EQ(sOpen("deep.dat", "r", 1), "deep");
  EXPECT_EQ(std::string(szFound), sDeep + "/deep.dat");
  EXPECT_GT(std::strlen(szFound), 600u);
}

// Regression: every candidate path was copied into szFound, so a PATH entry
// longer than the caller's buffer overran it (5,012 bytes past a 4096-byte
// heap buffer under AddressSanitizer).  Only the path that opens is written.
TEST_F(XOpenTest, PathEntryLongerThanTheCallersBuffer) {
  const std::string sLong = sRoot + "/" + std::string(5000, 'x');
  setenv("PATH", (sLong + ":" + sRoot + "/d2").c_str(), 1);
  std::vector<char> vecFound(4096);  // exactly the size, on the heap
  FILE* fp = nullptr;
  ASSERT_EQ(__iXOpen(&fp, vecFound.data(), "q/b.dat", "r"), 1);
  EXPECT_EQ(sReadAll(fp), "d2 b");
  std::fclose(fp);
  EXPECT_EQ(std::string(vecFound.data()), sRoot + "/d2/b.dat");
  ASSERT_EQ(__iXOpen(&fp, vecFound.data(), "q/none.dat", "r"), 0);
  EXPECT_STREQ(vecFound.data(), "");
}

// Directories of the searched name are passed over wherever they stand:
// the current directory, PATH, the name as given.
TEST_F(XOpenTest, DirectoriesAreNotOpened) {
  ASSERT_EQ(mkdir((sRoot + "/cwd/dir.dat").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((sRoot + "/d1/dir.dat").c_str(), 0755), 0);
  setenv("PATH", (sRoot + "/d1:" + sRoot + "/d2").c_str(), 1);
  EXPECT_EQ(sOpen("dir.dat", "r", 0), "<null>");
  EXPECT_STREQ(szFound, "");
  vWriteFile(sRoot + "/d2/dir.dat", "d2 dir.dat");
  EXPECT_EQ(sOpen("dir.dat", "r", 1), "d2 dir.dat");
  EXPECT_EQ(std::string(szFound), sRoot + "/d2/dir.dat");
  EXPECT_EQ(sOpen((sRoot + "/d1").c_str(), "rb", 0), "<null>");  // bare "d1": none here
  EXPECT_STREQ(szFound, "");
  setenv("PATH", sRoot.c_str(), 1);
  EXPECT_EQ(sOpen("x/d1", "r", 0), "<null>");  // the directory on PATH
  EXPECT_STREQ(szFound, "");
}

// The sized form never writes past nFound: bytes beyond it keep a guard
// pattern, and a candidate that does not fit is passed over for the next.
TEST_F(XOpenTest, SizedFormPassesOverPathsThatDoNotFit) {
  std::string sDeep = sRoot;
  for (int i = 0; i < 3; ++i) {
    sDeep += "/" + std::string(100, static_cast<char>('k' + i));
    ASSERT_EQ(mkdir(sDeep.c_str(), 0755), 0);
  }
  vWriteFile(sDeep + "/b.dat", "deep b");
  setenv("PATH", (sDeep + ":" + sRoot + "/d2").c_str(), 1);
  const std::string sShort = sRoot + "/d2/b.dat";
  struct Case {
    std::size_t nFound;
    int iResult;
    std::string sFound, sText;
  };
  const Case cases[] = {
      {4096, 1, sDeep + "/b.dat", "deep b"},
      {sDeep.size() + 7, 1, sDeep + "/b.dat", "deep b"},  // exactly fits
      {sDeep.size() + 6, 1, sShort, "d2 b"},              // one short: the next entry
      {sShort.size() + 1, 1, sShort, "d2 b"},
      {sShort.size(), 0, "", ""},                         // nothing fits
      {6, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("nFound " + std::to_string(c.nFound));
    std::vector<char> vecFound(c.nFound + 64, '#');
    FILE* fp = nullptr;
    ASSERT_EQ(__iXOpenN(&fp, vecFound.data(), c.nFound, "q/b.dat", "r"), c.iResult);
    EXPECT_EQ(std::string(vecFound.data()), c.sFound);
    if (fp) {
      EXPECT_EQ(sReadAll(fp), c.sText);
      std::fclose(fp);
    }
    for (std::size_t i = c.nFound; i < vecFound.size(); ++i) ASSERT_EQ(vecFound[i], '#') << i;
  }
  // The name as given and the bare name are subject to the size too.
  unsetenv("PATH");
  char szSmall[8];
  FILE* fp = nullptr;
  EXPECT_EQ(__iXOpenN(&fp, szSmall, sizeof szSmall, "here.dat", "r"), 0);  // 8 + 1 bytes
  EXPECT_EQ(__iXOpenN(&fp, szSmall, sizeof szSmall, "x/a.dat", "r"), 1);   // "a.dat"
  std::fclose(fp);
  EXPECT_STREQ(szSmall, "a.dat");
  EXPECT_EQ(__iXOpenN(&fp, szSmall, 0, "a.dat", "r"), 0);
  EXPECT_STREQ(szSmall, "a.dat");  // untouched
}

class SizeTest : public XOpenTest {};

TEST_F(SizeTest, DirectoryAndMissingFile) {
  for (const std::string& s : {sRoot + "/d1", sRoot + "/d1/", sRoot + "/none"}) {
    EXPECT_EQ(__lFile(s.c_str()), -1) << s;
    EXPECT_EQ(__lRFile(s.c_str()), -1) << s;
    EXPECT_EQ(__lRWFile(s.c_str()), -1) << s;
  }
}

TEST_F(SizeTest, OwnerBitsOnly) {
  // Root may read and write all of these; the helpers look at the bits.
  struct Case { mode_t mode; int32_t lAny, lR, lRW; };
  const Case cases[] = {
      {0600, 5, 5, 5}, {0400, 5, 5, -1}, {0200, 5, -1, -1},
      {0000, 5, -1, -1}, {0066, 5, -1, -1}, {0700, 5, 5, 5},
  };
  const std::string sFile = sRoot + "/bits.dat";
  for (const Case& c : cases) {
    vWriteFile(sFile, "12345", c.mode);
    EXPECT_EQ(__lFile(sFile.c_str()), c.lAny) << std::oct << c.mode;
    EXPECT_EQ(__lRFile(sFile.c_str()), c.lR) << std::oct << c.mode;
    EXPECT_EQ(__lRWFile(sFile.c_str()), c.lRW) << std::oct << c.mode;
    ASSERT_EQ(unlink(sFile.c_str()), 0);
  }
}

TEST_F(SizeTest, EmptyFileHasSizeZero) {
  const std::string sFile = sRoot + "/empty.dat";
  vWriteFile(sFile, "", 0600);
  EXPECT_EQ(__lFile(sFile.c_str()), 0);
  EXPECT_EQ(__lRFile(sFile.c_str()), 0);
  EXPECT_EQ(__lRWFile(sFile.c_str()), 0);
}

// Sparse files just below and at 2^31 bytes: the size must fit 32-bit signed.
TEST_F(SizeTest, SizeBeyond32BitsIsMinusOne) {
  const std::string sFile = sRoot + "/sparse.dat";
  vWriteFile(sFile, "", 0600);
  if (truncate(sFile.c_str(), 2147483647) != 0) GTEST_SKIP() << "no sparse files here";
  EXPECT_EQ(__lFile(sFile.c_str()), 2147483647);
  ASSERT_EQ(truncate(sFile.c_str(), 2147483648LL), 0);
  EXPECT_EQ(__lFile(sFile.c_str()), -1);
  EXPECT_EQ(__lRWFile(sFile.c_str()), -1);
}

}  // namespace
