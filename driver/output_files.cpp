// driver/output_files.cpp - the files behind the research outputs: what is
// checked before the scan starts (two outputs on one file, a checkpoint that
// is no regular file, a JSON file that cannot be created, a second run on
// the same checkpoint), how the checkpoint is read (bounded, never blocking),
// and the list's writes and syncs, whose failures end the run.
//
// A survey may run for days: every fault these checks find is one that
// would otherwise show only at its end, or never (a list cut inside a row,
// a checkpoint ahead of its list, two runs appending to one list).
#include "driver/driver.h"

#include "util.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quorvel {

namespace {

// One file the run writes: how the user named it, and the path.
struct OutputPath {
  std::string strWhat;
  std::string strPath;
};

// What a path opens, for comparing two of them: the device and inode of an
// existing file, else the resolved directory and the name (a file the run
// will create).  Empty when neither can be told (a directory that does not
// exist: opening the file fails later with its own message), and for a
// character device (/dev/null, /dev/tty), where two outputs do no harm.
std::string strFileKey(const std::string& strPath) {
  struct stat st;
  if (stat(strPath.c_str(), &st) == 0) {
    if (S_ISCHR(st.st_mode)) return "";
    return "inode " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  }
  const size_t nSlash = strPath.rfind('/');
  const std::string strDir = nSlash == std::string::npos ? "." : strPath.substr(0, nSlash + 1);
  const std::string strName = nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
  char* szResolved = realpath(strDir.c_str(), nullptr);
  if (!szResolved) return "";
  std::string strKey = std::string("path ") + szResolved + "/" + strName;
  std::free(szResolved);
  return strKey;
}

}  // namespace

int iCheckOutputPaths(const Options& options, std::string& strMessage) {
  std::vector<OutputPath> vecPaths;
  if (!options.strList.empty()) vecPaths.push_back({"--list=" + options.strList, options.strList});
  if (!options.strJson.empty() && options.strJson != "-")
    vecPaths.push_back({"--json=" + options.strJson, options.strJson});
  if (!options.strCheckpoint.empty()) {
    const std::string& str = options.strCheckpoint;
    vecPaths.push_back({"--checkpoint=" + str, str});
    vecPaths.push_back({"the checkpoint's temporary file " + str + ".tmp", str + ".tmp"});
    vecPaths.push_back({"the checkpoint's lock file " + str + ".lock", str + ".lock"});
  }
  std::vector<std::string> vecKeys;
  for (const OutputPath& p : vecPaths) vecKeys.push_back(strFileKey(p.strPath));
  for (size_t i = 0; i < vecPaths.size(); ++i)
    for (size_t j = i + 1; j < vecPaths.size(); ++j)
      if (!vecKeys[i].empty() && vecKeys[i] == vecKeys[j]) {
        strMessage = vecPaths[i].strWhat + " and " + vecPaths[j].strWhat +
                     " name the same file; each output needs a file of its own.";
        return 1;
      }
  return 0;
}

int iLockCheckpoint(const std::string& strCheckpoint, std::string& strMessage) {
  // A checkpoint that is no regular file is refused before anything is
  // created beside it (iReadCheckpointText says why).
  struct stat st;
  if (lstat(strCheckpoint.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    strMessage = "The checkpoint file " + strCheckpoint + " is not a regular file; it is left as it is.";
    return 1;
  }
  const std::string strTemp = strCheckpoint + ".tmp";
  if (lstat(strTemp.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    strMessage = "The checkpoint's temporary file " + strTemp +
                 " is not a regular file; it is left as it is.";
    return 1;
  }
  const std::string strLock = strCheckpoint + ".lock";
  // Never follows a link nor waits on a FIFO; held open (and so locked)
  // until the process ends, whatever ends it.
  const int fd = open(strLock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    strMessage = "Cannot use the lock file " + strLock + " of the checkpoint: " +
                 (fd < 0 ? std::strerror(errno) : "not a regular file") + ".";
    if (fd >= 0) close(fd);
    return 1;
  }
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  if (fcntl(fd, F_SETLK, &fl) != 0) {
    const int iError = errno;
    std::string strHolder;
    struct flock flSeen;
    std::memset(&flSeen, 0, sizeof flSeen);
    flSeen.l_type = F_WRLCK;
    flSeen.l_whence = SEEK_SET;
    if ((iError == EAGAIN || iError == EACCES) && fcntl(fd, F_GETLK, &flSeen) == 0 &&
        flSeen.l_type != F_UNLCK)
      strHolder = " (process " + std::to_string(flSeen.l_pid) + ")";
    close(fd);
    if (iError == EAGAIN || iError == EACCES) {
      strMessage = "The checkpoint file " + strCheckpoint + " is in use by another run" +
                   strHolder + "; nothing was written.";
    } else {
      strMessage = "Cannot lock " + strLock + ": " + std::strerror(iError) + ".";
    }
    return 1;
  }
  // The holder's number for a human who looks; the lock itself is what
  // another run meets.
  const std::string strPid = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) != 0 || pwrite(fd, strPid.data(), strPid.size(), 0) < 0) {
    // The lock holds without the number.
  }
  return 0;
}

int iProbeJsonFile(const std::string& strJson, std::string& strMessage) {
  if (strJson.empty() || strJson == "-") return 0;
  struct stat st;
  int fd;
  if (stat(strJson.c_str(), &st) == 0) {
    // A FIFO or a device is opened at the end as it is now.
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return 0;
    fd = open(strJson.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) close(fd);
  } else {
    fd = open(strJson.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      close(fd);
      unlink(strJson.c_str());  // written at the end; nothing is left behind before
    }
  }
  if (fd >= 0) return 0;
  strMessage = "Cannot write to the JSON file " + strJson + ": " + std::strerror(errno) + ".";
  return 1;
}

int iReadCheckpointText(const char* szPath, std::string* pstrText, std::string& strMessage) {
  const std::string strFile = std::string("The checkpoint file ") + szPath;
  struct stat st;
  if (lstat(szPath, &st) != 0) {
    if (errno == ENOENT) return 0;
    strMessage = strFile + " cannot be read: " + std::strerror(errno) + ".";
    return -1;
  }
  // The run replaces its checkpoint by renaming a new file over it, which
  // would put a regular file where a device, a FIFO or a link was.
  if (!S_ISREG(st.st_mode)) {
    strMessage = strFile + " is not a regular file; it is left as it is.";
    return -1;
  }
  const int fd = open(szPath, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(st.st_size) > kMaxCheckpointBytes) {
    const int iError = errno;
    if (fd < 0) {
      strMessage = strFile + " cannot be read: " + std::strerror(iError) + ".";
    } else {
      close(fd);
      strMessage = S_ISREG(st.st_mode)
                       ? strFile + " is larger than a checkpoint (" +
                             std::to_string(kMaxCheckpointBytes) + " bytes); it is left as it is."
                       : strFile + " is not a regular file; it is left as it is.";
    }
    return -1;
  }
  // Read to its end, but never more than the limit allows: the file may be
  // growing.
  std::string strText;
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      strMessage = strFile + " cannot be read: " + std::strerror(errno) + ".";
      close(fd);
      return -1;
    }
    if (n == 0) break;
    strText.append(buf, static_cast<size_t>(n));
    if (strText.size() > kMaxCheckpointBytes) {
      close(fd);
      strMessage = strFile + " is larger than a checkpoint (" +
                   std::to_string(kMaxCheckpointBytes) + " bytes); it is left as it is.";
      return -1;
    }
  }
  close(fd);
  *pstrText = std::move(strText);
  return 1;
}

bool bEndsARow(const char* szList, uint64_t ullLength) {
  if (ullLength == 0 || ullLength > static_cast<uint64_t>(LLONG_MAX)) return false;
  const int fd = open(szList, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  char ch = 0;
  const bool bRowEnd = pread(fd, &ch, 1, static_cast<off_t>(ullLength - 1)) == 1 && ch == '\n';
  close(fd);
  return bRowEnd;
}

int iCheckListRows(Outputs* pOutputs) {
  if (!pOutputs || !pOutputs->fpList) return 0;
  if (pOutputs->bListFailed) return 1;
  if (!std::ferror(pOutputs->fpList)) return 0;
  const std::string strName = "the list file " + pOutputs->strList;
  iCheckWritten(pOutputs->fpList, strName.c_str());
  pOutputs->bListFailed = true;
  return 1;
}

int iSyncList(Outputs* pOutputs, bool bSync, uint64_t* pullLength) {
  *pullLength = 0;
  if (!pOutputs->fpList) return 0;
  if (pOutputs->bListFailed) return 1;
  const std::string strName = "the list file " + pOutputs->strList;
  FILE* fp = pOutputs->fpList;
  if (iCheckWritten(fp, strName.c_str()) != 0) {
    pOutputs->bListFailed = true;
    return 1;
  }
  // A list on a pipe or a device has nothing to sync (EINVAL); it cannot
  // be resumed either, since it cannot be cut back.
  if (bSync && fsync(fileno(fp)) != 0 && errno != EINVAL) {
    std::fprintf(stderr, "\n ERROR: Cannot write to %s: %s.\n", strName.c_str(),
                 std::strerror(errno));
    pOutputs->bListFailed = true;
    return 1;
  }
  const long lAt = std::ftell(fp);
  *pullLength = lAt > 0 ? static_cast<uint64_t>(lAt) : 0;
  return 0;
}

int iCloseList(Outputs* pOutputs) {
  if (!pOutputs->fpList) return 0;
  FILE* fp = pOutputs->fpList;
  pOutputs->fpList = nullptr;
  const std::string strName = "the list file " + pOutputs->strList;
  int iFailed = pOutputs->bListFailed ? 1 : 0;
  if (!iFailed && iCheckWritten(fp, strName.c_str()) != 0) iFailed = 1;
  const bool bReported = iFailed != 0;
  if (std::fclose(fp) != 0 && !bReported) {
    std::fprintf(stderr, "\n ERROR: Cannot write to %s: %s.\n", strName.c_str(),
                 std::strerror(errno));
    iFailed = 1;
  }
  return iFailed;
}

}  // namespace quorvel
