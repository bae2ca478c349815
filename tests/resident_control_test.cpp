// F4 where the program cannot go resident: the status of the failed first
// pop-down completes help message 66 on row 23; and the ring port check.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include "app_fixture_test.h"
#include "platform/keys.h"
#include "resident/serial_ports.h"
#include "store/store.h"

namespace {

using apptest::StartWorld;

// Runs F4 (after firstKey, when given) in a headless world; row 23 as the
// help area shows it, or another row.
std::string RowAfterF4(int holdDown, int pressKey, const std::string& firstKey = "", int row = 23) {
  StartWorld w;
  std::string row23;
  w.beforeLoop = [&] {
    if (!firstKey.empty()) w.keys.Push(firstKey);
    ks::SetByte(w.st.sb, ks::pos::kHoldDownKeys, static_cast<uint8_t>(holdDown));
    ks::SetByte(w.st.sb, ks::pos::kPressKey, static_cast<uint8_t>(pressKey));
    ks::SetByte(w.st.sb, ks::pos::kPhoneLine, 0);
    w.keys.Push(ks::KeyF(4));
    w.keys.onEmptyPoll = [&] {
      if (!row23.empty()) return;
      row23 = w.Row(row);
      w.keys.Push(ks::kKeyEsc);
    };
  };
  EXPECT_EQ(w.Run({w.Path("work")}), 0);
  return row23;
}

TEST(ResidentControl, FailedFirstPopDownShowsItsStatusBesideHelp66) {
  // No hot key and no phone line: nothing could ever wake the program.
  EXPECT_EQ(RowAfterF4(0, 0).substr(69, 2), " 8");
  // A hot key, but no terminal to stay resident in.
  EXPECT_EQ(RowAfterF4(6, 0).substr(69, 2), " 2");
  // The bar beside the message offers F6 while a record runs (the record
  // opened at start), and not once it is stopped.
  EXPECT_NE(RowAfterF4(0, 0, "", 25).find("[F6]=Stop"), std::string::npos);
  EXPECT_EQ(RowAfterF4(0, 0, ks::KeyF(6), 25).find("[F6]=Stop"), std::string::npos);
}

TEST(ResidentControl, RingPortMustBeASerialLine) {
  EXPECT_EQ(ks::OpenModemLines("/dev/null"), -1);
  EXPECT_EQ(ks::OpenModemLines("/nonexistent/ttyS9"), -1);
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ks::OpenModemLines(ttyname(slave)), -1);  // a pty has no modem lines
  close(master);
  close(slave);
  auto env = [](const std::string& n) { return n == "KESTRUNE_COM2" ? std::string("/dev/x") : std::string(); };
  EXPECT_EQ(ks::SerialDevice(2, env), "/dev/x");
  EXPECT_EQ(ks::SerialDevice(3, env), "/dev/ttyS2");
}

}  // namespace
