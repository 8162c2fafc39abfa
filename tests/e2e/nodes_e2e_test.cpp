// The node set-up entry of the real program, driven through a terminal: one
// node edited key by key, and its file's exact lines afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "e2e/pty_session.h"

namespace {

using e2e::PtySession;
using e2e::TempDir;
namespace keys = e2e::keys;

class NodesEndToEnd : public ::testing::Test {
 protected:
  void Start() { k2 = std::make_unique<PtySession>(PtySession::InDirectory(dir.path())); }
  // Sends keys and waits until the screen shows text.
  bool SendFor(std::string_view bytes, std::string_view text) {
    k2->Send(bytes);
    return k2->WaitForText(text);
  }

  TempDir dir;
  std::unique_ptr<PtySession> k2;
};

TEST_F(NodesEndToEnd, EditsNodeOneAndWritesItsSixteenLines) {
  Start();
  ASSERT_TRUE(k2->PassToMainMenu()) << k2->Dump();
  EXPECT_NE(k2->screen().FindRow("DO THIS FIRST!"), 0) << k2->Dump();

  // Node 0 first: created with its message.
  ASSERT_TRUE(SendFor("S", "** Creating Node 0's data with Node 1's attributes **")) << k2->Dump();
  ASSERT_TRUE(SendFor(" ", "EDITING NODE SETUP")) << k2->Dump();
  ASSERT_TRUE(k2->WaitForTextAt(2, 5, " (1) Node Number      : 0")) << k2->Dump();

  // Forward to node 1, made without a message.
  ASSERT_TRUE(SendFor("]", "(1) Node Number      : 1")) << k2->Dump();

  // A directory that cannot take a file (here a file) rings the bell and
  // asks again; an empty path then cancels.
  ASSERT_TRUE(SendFor("C", "PATH TO DIR:")) << k2->Dump();
  const int bells = k2->screen().Bells();
  k2->Send(dir.File("NODE1.DAT") + "\r");
  ASSERT_TRUE(k2->WaitUntil([&](const e2e::VtScreen& s) { return s.Bells() > bells; }))
      << k2->Dump();
  ASSERT_TRUE(k2->WaitForText("PATH TO DIR:  " + dir.File("NODE1.DAT/"))) << k2->Dump();
  k2->Send(keys::kBackspace);
  ASSERT_TRUE(SendFor(keys::kEnter, "EDITING NODE SETUP")) << k2->Dump();

  ASSERT_TRUE(SendFor("2", "A Pretty Cool BBS")) << k2->Dump();
  ASSERT_TRUE(SendFor(std::string("The Rusty Lantern") + "\r", "The Rusty Lantern")) << k2->Dump();
  ASSERT_TRUE(SendFor("3", "PICK A BBS TYPE")) << k2->Dump();
  ASSERT_TRUE(SendFor("1", "DORINFO CHOICE")) << k2->Dump();
  ASSERT_TRUE(SendFor("1", "EDITING NODE SETUP")) << k2->Dump();
  ASSERT_TRUE(SendFor("4", "C:\\BBS")) << k2->Dump();
  ASSERT_TRUE(SendFor(std::string("D:\\LANTERN\\NODE1") + "\r", "D:\\LANTERN\\NODE1"))
      << k2->Dump();
  ASSERT_TRUE(SendFor("5", "Using Wacky Fossil Driver")) << k2->Dump();
  ASSERT_TRUE(SendFor("6", "SELECTED LOCKED PORT SPEED")) << k2->Dump();
  ASSERT_TRUE(SendFor("9", "Locked Port Speed: 115200")) << k2->Dump();
  ASSERT_TRUE(SendFor("7", "Comport Options")) << k2->Dump();
  ASSERT_TRUE(SendFor("1", "What com port would you like to force this node to use?"))
      << k2->Dump();
  ASSERT_TRUE(SendFor(std::string("2") + "\r", "Comport          : 2")) << k2->Dump();
  ASSERT_TRUE(SendFor("a", "Use Special ANSI Settings?   : Yes!")) << k2->Dump();
  ASSERT_TRUE(SendFor("d", "Use secondary ASYNC commands?: Yes!")) << k2->Dump();
  k2->Send("Q");
  ASSERT_TRUE(k2->WaitUntil(PtySession::MainMenuShown)) << k2->Dump();
  k2->Send("Q");
  EXPECT_EQ(k2->WaitExit(), 0) << k2->Dump();

  EXPECT_EQ(e2e::ReadWholeFile(dir.File("NODE1.DAT")),
            "**Orvandel's Node Data System, for node 1\r\n"
            "BBSNAME The Rusty Lantern\r\n"
            "BBSTYPE QBBS\r\n"
            "COMPORT 2\r\n"
            "XFOSSIL\r\n"
            "LOCKBAUD 115200\r\n"
            "STATUS ON\r\n"
            "STATFORE 3\r\n"
            "STATBACK 7\r\n"
            "COLOR1\r\n"
            ";NODIRECT\r\n"
            "ALLNODES\r\n"
            "BBSDROP D:\\LANTERN\\NODE1\r\n"
            ";UNUSED\r\n"
            ";UNUSED\r\n"
            "SUPEROPEN\r\n");
  EXPECT_FALSE(e2e::Exists(dir.File("NODE1.DAT/HOTMAMA.TMP")));

  // With node 1 there, the main menu no longer asks for it first.
  Start();
  ASSERT_TRUE(k2->WaitUntil(PtySession::MainMenuShown)) << k2->Dump();
  EXPECT_EQ(k2->screen().FindRow("DO THIS FIRST!"), 0) << k2->Dump();
  k2->Send("Q");
  EXPECT_EQ(k2->WaitExit(), 0) << k2->Dump();
}

}  // namespace
