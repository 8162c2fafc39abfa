#pragma once
// Node files as tests write and expect them: 16 lines joined by CR LF.
#include <string>
#include <vector>

#include "nodes/node_file.h"
#include "support/shell_fixture.h"

namespace node_testing {

inline std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The lines of a node made from the defaults.
inline std::vector<std::string> DefaultLines(int n) {
  return {"**Orvandel's Node Data System, for node " + std::to_string(n),
          "BBSNAME A Pretty Cool BBS",
          "BBSTYPE QBBS",
          ";COMPORT 0",
          ";FOSSIL",
          "LOCKBAUD 0",
          "STATUS ON",
          "STATFORE 3",
          "STATBACK 7",
          ";COLOR1",
          ";NODIRECT",
          ";UNUSED",
          "BBSDROP C:\\BBS",
          ";UNUSED",
          ";UNUSED",
          ";UNUSED"};
}

// A fresh data directory and node module for each test.
class NodeTest : public testing_support::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    nodes::ResetNodeModule();
  }
  std::vector<std::string> Lines() const {
    const auto& lines = nodes::TheNodeConfig().lines;
    return {lines.begin(), lines.end()};
  }
};

}  // namespace node_testing
