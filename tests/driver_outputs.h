// tests/driver_outputs.h - what the tests of the survey's research outputs share: a
// scratch folder, whole files, and the summary's figures read back.
#ifndef QUORVEL_TESTS_DRIVER_OUTPUTS_H
#define QUORVEL_TESTS_DRIVER_OUTPUTS_H

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qvtest {

// A fresh folder under /tmp, removed with what it holds at the end.
struct ScratchDir {
  std::string path;
  ScratchDir() {
    char sz[] = "/tmp/quorvel-records-XXXXXX";
    path = mkdtemp(sz) ? sz : "";
    EXPECT_FALSE(path.empty());
  }
  ~ScratchDir() {
    if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A list's text with its start time masked: runs of the same arguments
// write the same list but for the "# started:" line of its head.
inline std::string maskStarted(const std::string& text) {
  std::string s = text;
  const size_t at = s.find("\n# started: ");
  if (at != std::string::npos) {
    const size_t end = s.find('\n', at + 1);
    s.replace(at, end - at, "\n# started: #");
  }
  return s;
}

// A JSON summary without what differs between runs of the same arguments:
// the time taken, and the provenance's start and end.
template <class JsonT>
void eraseVolatile(JsonT& j) {
  j.erase("seconds");
  if (j.contains("provenance")) {
    j["provenance"].erase("started");
    j["provenance"].erase("ended");
  }
}

// The seven tallies of a text summary, in the list's column order.
inline std::array<unsigned long long, 7> summaryTallies(const std::string& out) {
  static const char* const kLabels[7] = {
      "Fermat (base 2): ",     "Miller-Rabin (base 2): ", "\n             Lucas-Selfridge: ",
      "Strong Lucas-Selfridge: ", "Extra Strong Lucas (base 3): ", "Standard Baillie-PSW: ",
      "Strong Baillie-PSW: "};
  std::array<unsigned long long, 7> a{};
  for (int i = 0; i < 7; ++i) {
    size_t at = out.find(kLabels[i]);
    EXPECT_NE(at, std::string::npos) << kLabels[i];
    if (at != std::string::npos)
      a[i] = std::strtoull(out.c_str() + at + std::string(kLabels[i]).size(), nullptr, 10);
  }
  return a;
}

// The rows of a list file after its comment lines, and the number of rows
// with a 1 in each of the seven columns.
struct ListRows {
  std::string head;  // the comment lines
  std::string rows;  // the header line and the rows
  std::array<unsigned long long, 7> columns{};
};

inline ListRows splitList(const std::string& text) {
  ListRows l;
  size_t at = 0;
  while (at < text.size() && text[at] == '#') at = text.find('\n', at) + 1;
  l.head = text.substr(0, at);
  l.rows = text.substr(at);
  std::istringstream in(l.rows);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string n;
    fields >> n;
    for (int i = 0; i < 7; ++i) {
      int b = 0;
      fields >> b;
      l.columns[i] += b;
    }
  }
  return l;
}

}  // namespace qvtest

#endif
