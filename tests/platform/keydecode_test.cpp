// What the key decoder makes of the bytes terminals send.
#include "platform/keydecode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::Char;
using platform::Extended;
using platform::Key;
using platform::KeyDecoder;
namespace scan = platform::scan;

std::vector<Key> Decode(std::string_view bytes, bool utf8 = true) {
  KeyDecoder decoder(utf8);
  decoder.Feed(bytes);
  std::vector<Key> keys;
  while (decoder.HasKey()) keys.push_back(decoder.NextKey());
  return keys;
}

std::string Show(const std::vector<Key>& keys) {
  std::string s;
  for (Key k : keys) s += "{" + std::to_string(k.ch) + "," + std::to_string(k.scan) + "}";
  return s;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<Key> keys;
};

TEST(KeyDecoder, SequencesGiveThePcKeys) {
  const Case cases[] = {
      {"letters and digits", "aZ5 ~", {Char('a'), Char('Z'), Char('5'), Char(' '), Char('~')}},
      {"Enter, Tab, Ctrl+A, Ctrl+Z", "\r\t\x01\x1a", {Char(13), Char(9), Char(1), Char(26)}},
      {"Backspace as DEL or ^H", "\x7f\x08", {Char(8), Char(8)}},
      {"arrows, CSI",
       "\x1b[A\x1b[B\x1b[D\x1b[C",
       {Extended(72), Extended(80), Extended(75), Extended(77)}},
      {"arrows, SS3",
       "\x1bOA\x1bOB\x1bOD\x1bOC",
       {Extended(72), Extended(80), Extended(75), Extended(77)}},
      {"arrows with a modifier",
       "\x1b[1;5A\x1b[1;2B\x1bO5C",
       {Extended(72), Extended(80), Extended(77)}},
      {"Home and End, xterm",
       "\x1b[H\x1b[F\x1bOH\x1bOF",
       {Extended(71), Extended(79), Extended(71), Extended(79)}},
      {"Home and End, vt220 and rxvt",
       "\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
       {Extended(71), Extended(79), Extended(71), Extended(79)}},
      {"Ins, Del, PgUp, PgDn",
       "\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[3;5~",
       {Extended(82), Extended(83), Extended(73), Extended(81), Extended(83)}},
      {"F1-F4, SS3",
       "\x1bOP\x1bOQ\x1bOR\x1bOS",
       {Extended(59), Extended(60), Extended(61), Extended(62)}},
      {"F1-F4 with a modifier", "\x1b[1;2P\x1b[1;5S", {Extended(59), Extended(62)}},
      {"F1-F5, vt220",
       "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
       {Extended(59), Extended(60), Extended(61), Extended(62), Extended(63)}},
      {"F6-F10",
       "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       {Extended(64), Extended(65), Extended(66), Extended(67), Extended(68)}},
      {"F1-F5, Linux console", "\x1b[[A\x1b[[E", {Extended(59), Extended(63)}},
      {"Alt+1, Alt+9, Alt+0",
       "\x1b"
       "1\x1b"
       "9\x1b"
       "0",
       {Extended(120), Extended(128), Extended(129)}},
      {"Alt+letters",
       "\x1bq\x1bM\x1bz\x1b"
       "a",
       {Extended(16), Extended(50), Extended(44), Extended(30)}},
      // A terminal left in application keypad mode: the keypad gives its
      // ordinary characters.
      {"keypad Enter", "\x1bOM", {Char(13)}},
      {"keypad * + , - . /",
       "\x1bOj\x1bOk\x1bOl\x1bOm\x1bOn\x1bOo",
       {Char('*'), Char('+'), Char(','), Char('-'), Char('.'), Char('/')}},
      {"keypad 0-9",
       "\x1bOp\x1bOq\x1bOr\x1bOs\x1bOt\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy",
       {Char('0'), Char('1'), Char('2'), Char('3'), Char('4'), Char('5'), Char('6'), Char('7'),
        Char('8'), Char('9')}},
      {"keypad keys with a modifier", "\x1bO2p\x1bO5M", {Char('0'), Char(13)}},
      {"UTF-8 that the PC holds",
       "\xc3\xa9\xe2\x96\x91\xe2\x96\x88\xe2\x99\xa5\xc2\xa0",
       {Char(0x82), Char(0xB0), Char(0xDB), Char(3), Char(0xFF)}},
      {"UTF-8 that it does not, then a letter", "\xe2\x82\xac\xf0\x9f\x98\x80x", {Char('x')}},
      {"broken UTF-8 is dropped", "\xc3x\xe2\x96y\x80\xffz", {Char('x'), Char('y'), Char('z')}},
      {"overlong UTF-8 is dropped", "\xc0\xaf\xe0\x80\xafq", {Char('q')}},
      {"unknown sequences and broken mouse reports",
       "\x1b[99~\x1b[<0;10M\x1b[<0;0;5M\x1b[<0;1;2;3M\x1b[<;1;1M\x1b[<0;1;1x\x1b[?1;2c\x1b[Zk",
       {Char('k')}},
      {"a control byte breaks a sequence off", "\x1b[1\r", {Char(13)}},
      {"NUL is no key", std::string("\0a", 2), {Char('a')}},
      // Bracketed paste: its first line's characters between the start and
      // the end, controls and any sequence inside dropped.
      {"a paste",
       "\x1b[200~Try y\x1b[201~q",
       {Extended(scan::kPasteStart), Char('T'), Char('r'), Char('y'), Char(' '), Char('y'),
        Extended(scan::kPasteEnd), Char('q')}},
      {"a paste's second line and controls dropped",
       "\x1b[200~a\tb\x1b[Ac\r\nQ\x03y\x1b[201~",
       {Extended(scan::kPasteStart), Char('a'), Char('b'), Char('c'), Extended(scan::kPasteEnd)}},
      {"UTF-8 in a paste",
       "\x1b[200~\xc3\xa9\x1b[201~",
       {Extended(scan::kPasteStart), Char(0x82), Extended(scan::kPasteEnd)}},
      {"a paste's end alone is nothing", "\x1b[201~x", {Char('x')}},
      // xterm's 8-bit meta (Alt held sets the top bit) gives characters, not
      // Alt keys: Alt+1 is "\xb1" (plus-minus), Alt+Z "\xfa" (u acute). The
      // terminal is asked for the ESC form instead (ESC 1, ESC z).
      {"8-bit meta gives characters", "\xc2\xb1\xc3\xba", {Char(0xF1), Char(0xA3)}},
      {"Alt as ESC",
       "\x1b"
       "1\x1bz",
       {Extended(scan::kAlt1), Extended(scan::kAltZ)}},
      // The answer to the start's probe, come late, is no F3.
      {"a late cursor position report", "\x1b[2;3R\x1b[1;2R", {Extended(61)}},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(Decode(c.bytes)), Show(c.keys)) << c.name;
}

// Keys from other terminals, and where a pause between the bytes decides.
// The pieces of a row come one after another, with a pause (the caller's
// time-out) between each two.
TEST(KeyDecoder, OtherTerminalsAndPauses) {
  struct Paused {
    const char* name;
    std::vector<std::string> pieces;
    std::vector<Key> keys;
  };
  const Paused cases[] = {
      // PuTTY and rxvt put ESC before a key held with Alt.
      {"Alt+arrows, ESC ESC form",
       {"\x1b\x1b[B\x1b\x1b[D\x1b\x1bOA"},
       {Extended(80), Extended(75), Extended(72)}},
      {"Esc, a pause, then an arrow", {"\x1b", "\x1b[A"}, {Char(27), Extended(72)}},
      {"Esc twice", {"\x1b\x1b", ""}, {Char(27), Char(27)}},
      {"Esc, then Alt+letter", {"\x1b\x1bq"}, {Char(27), Extended(16)}},
      {"Esc twice, then a letter after a pause",
       {"\x1b\x1b", "q"},
       {Char(27), Char(27), Char('q')}},
      // rxvt: Shift ends in $, Ctrl in ^, Ctrl+Shift in @; the key typed
      // next is no longer eaten.
      {"rxvt Shift/Ctrl Delete and Home",
       {"\x1b[3$\x1b[7$\x1b[3^\x1b[7^\x1b[2@x"},
       {Extended(83), Extended(71), Extended(83), Extended(71), Extended(82), Char('x')}},
      {"rxvt Shift+arrows",
       {"\x1b[a\x1b[b\x1b[c\x1b[d"},
       {Extended(72), Extended(80), Extended(77), Extended(75)}},
      {"rxvt Ctrl+arrows",
       {"\x1bOa\x1bOb\x1bOc\x1bOd"},
       {Extended(72), Extended(80), Extended(77), Extended(75)}},
      // ESC O then a pause is Alt+O: a k typed after it is a k, not the
      // keypad +.
      {"Alt+O, then k", {"\x1bO", "k"}, {Extended(24), Char('k')}},
      // A click where a program before us left mouse tracking on.
      {"X10 mouse report, whole", {"\x1b[M !!\x1b[M#\x7f\x1bz"}, {Char('z')}},
      {"X10 mouse report cut by a pause", {"\x1b[M ", "z"}, {Char('z')}},
      {"reports with a $ are no keys", {"\x1b[?1;2$y\x1b[1;2$yz"}, {Char('z')}},
  };
  for (const Paused& c : cases) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      if (i > 0) {
        // The caller waits only as long as the decoder asks.
        EXPECT_LE(decoder.TimeoutMs(), KeyDecoder::kSequenceTimeoutMs) << c.name;
        decoder.Timeout();
      }
      decoder.Feed(c.pieces[i]);
      while (decoder.HasKey()) keys.push_back(decoder.NextKey());
    }
    EXPECT_FALSE(decoder.Pending()) << c.name;
    EXPECT_EQ(Show(keys), Show(c.keys)) << c.name;
  }
}

TEST(KeyDecoder, SgrMouseReportsGiveTheMouseKeyWithTheEvent) {
  using platform::MouseEvent;
  struct MouseCase {
    const char* bytes;
    MouseEvent event;
  };
  const MouseCase cases[] = {
      {"\x1b[<0;10;5M", {MouseEvent::Left, MouseEvent::Press, 10, 5}},
      {"\x1b[<0;10;5m", {MouseEvent::Left, MouseEvent::Release, 10, 5}},
      {"\x1b[<32;11;5M", {MouseEvent::Left, MouseEvent::Drag, 11, 5}},
      {"\x1b[<2;1;1M", {MouseEvent::Right, MouseEvent::Press, 1, 1}},
      {"\x1b[<20;3;4M", {MouseEvent::Left, MouseEvent::Press, 3, 4}},  // Shift+Ctrl held
      {"\x1b[<64;3;4M", {MouseEvent::WheelUp, MouseEvent::Press, 3, 4}},
      {"\x1b[<35;300;200M", {MouseEvent::None, MouseEvent::Drag, 300, 200}},
      {"\x1b[<0;99999999;1M", {MouseEvent::Left, MouseEvent::Press, 65535, 1}},
  };
  for (const MouseCase& c : cases) {
    const std::vector<Key> keys = Decode(std::string(c.bytes) + "x");
    ASSERT_EQ(keys.size(), 2u) << c.bytes;
    EXPECT_EQ(keys[0], platform::Mouse(c.event)) << c.bytes;
    EXPECT_EQ(keys[1], Char('x')) << c.bytes;
  }
}

TEST(KeyDecoder, Cp437TerminalSendsHighBytesAsTheyAre) {
  EXPECT_EQ(Show(Decode("\x82\xb0\xfb", false)), Show({Char(0x82), Char(0xB0), Char(0xFB)}));
}

TEST(KeyDecoder, EightBitTerminalsSendTheirOwnSet) {
  using platform::EightBitSet;
  auto decode = [](std::string_view bytes, EightBitSet set) {
    KeyDecoder decoder(false, set);
    decoder.Feed(bytes);
    std::vector<Key> keys;
    while (decoder.HasKey()) keys.push_back(decoder.NextKey());
    return Show(keys);
  };
  // e acute, a C1 control (dropped), the pound sign, the euro sign in Latin-9.
  EXPECT_EQ(decode("\xe9\x85\xa3", EightBitSet::Latin1), Show({Char(0x82), Char(0x9C)}));
  EXPECT_EQ(decode("\xa4x", EightBitSet::Latin9), Show({Char('x')}));
  EXPECT_EQ(decode("\xe9x", EightBitSet::Ascii), Show({Char('x')}));
}

TEST(KeyDecoder, APasteWhoseEndIsLostEndsAfterAPause) {
  KeyDecoder decoder;
  decoder.Feed("\x1b[200~ab");
  EXPECT_TRUE(decoder.Pending());
  EXPECT_EQ(decoder.TimeoutMs(), KeyDecoder::kPasteTimeoutMs);
  decoder.Timeout();
  decoder.Feed("q");
  std::vector<Key> keys;
  while (decoder.HasKey()) keys.push_back(decoder.NextKey());
  EXPECT_EQ(Show(keys), Show({Extended(scan::kPasteStart), Char('a'), Char('b'),
                              Extended(scan::kPasteEnd), Char('q')}));
  EXPECT_FALSE(decoder.Pending());
}

TEST(KeyDecoder, LoneEscWaitsForTheTimeOut) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.TimeoutMs(), -1);
  decoder.Feed(0x1b);
  EXPECT_FALSE(decoder.HasKey());
  EXPECT_TRUE(decoder.Pending());
  EXPECT_EQ(decoder.TimeoutMs(), KeyDecoder::kEscTimeoutMs);
  decoder.Timeout();
  ASSERT_TRUE(decoder.HasKey());
  EXPECT_EQ(decoder.NextKey(), Char(27));
  EXPECT_FALSE(decoder.Pending());

  // Esc, a pause, then a letter: two keys, not Alt+letter.
  decoder.Feed(0x1b);
  decoder.Timeout();
  decoder.Feed('q');
  EXPECT_EQ(decoder.NextKey(), Char(27));
  EXPECT_EQ(decoder.NextKey(), Char('q'));

  // ESC O alone is Alt+O, after no longer a wait than a lone Esc.
  decoder.Feed("\x1bO");
  EXPECT_EQ(decoder.TimeoutMs(), KeyDecoder::kEscTimeoutMs);
  decoder.Timeout();
  EXPECT_EQ(decoder.NextKey(), Extended(24));

  // A sequence cut off by a pause is dropped, and what follows counts again.
  decoder.Feed("\x1b[1;");
  EXPECT_EQ(decoder.TimeoutMs(), KeyDecoder::kSequenceTimeoutMs);
  decoder.Timeout();
  EXPECT_FALSE(decoder.HasKey());
  decoder.Feed("\x1b[B");
  EXPECT_EQ(decoder.NextKey(), Extended(80));
}

TEST(KeyDecoder, SequenceSplitAcrossReads) {
  KeyDecoder decoder;
  decoder.Feed("\x1b[");
  EXPECT_FALSE(decoder.HasKey());
  decoder.Feed("2");
  decoder.Feed("1~\xe2\x96");
  EXPECT_EQ(decoder.NextKey(), Extended(68));
  EXPECT_FALSE(decoder.HasKey());
  decoder.Feed("\x93");
  EXPECT_EQ(decoder.NextKey(), Char(0xB2));
}

TEST(KeyDecoder, GarbageNeverBreaksIt) {
  KeyDecoder decoder;
  uint32_t x = 12345;
  for (int i = 0; i < 200000; ++i) {
    x = x * 1103515245 + 12345;
    decoder.Feed(static_cast<uint8_t>(x >> 16));
    if (i % 97 == 0) decoder.Timeout();
    while (decoder.HasKey()) decoder.NextKey();
  }
  decoder.Timeout();
  decoder.Feed("\x1b[A");
  EXPECT_EQ(decoder.NextKey(), Extended(72));
}

}  // namespace
