// The billing rate kind on the real binary: Constant 85.00, then Key, then
// Constant again gives back 85.00 (the key's number never becomes the
// rate), and the report bills 85 an hour.
#include <gtest/gtest.h>

#include <cstring>

#include "support/program_dir.h"
#include "support/pty_screen.h"
#include "support/tool_run.h"

namespace {

using kstest::PtyScreen;
namespace xkey = kstest::xkey;

class BillingKindE2E : public kstest::ToolRunTest {};

float StoredRate(const std::string& dat) {
  float f = 0;
  std::memcpy(&f, dat.data() + 7 * 80 + 30, 4);  // 8:31, a single
  return f;
}

TEST_F(BillingKindE2E, ConstantKeyConstantGivesBackTheConstant) {
  Write("in.json",
        "[{\"key1\": \"Acme\", \"key2\": \"Build\", \"key3\": \"2\", \"remarks\": \"\", \"expense\": 0, "
        "\"start\": \"2026-12-20T08:00:00\", \"end\": \"2026-12-20T09:00:00\"}]");
  ASSERT_EQ(Run({"work", "--import=in.json"}).status, 0);
  PtyScreen t;
  StartDataScreen(t, {"work", "/N"}, true);
  Key(t, xkey::F(10));
  ASSERT_TRUE(t.WaitForRow(1, "Options")) << t.Text();
  Key(t, xkey::Down);
  Key(t, xkey::Down);
  Key(t, xkey::Enter);
  ASSERT_TRUE(t.WaitForRow(1, "Data Definition")) << t.Text();
  Key(t, xkey::Up);  // "Billing rate" (row 15 is hidden while it is None)
  Key(t, xkey::Right);
  ASSERT_TRUE(t.WaitForRow(14, "Constant")) << t.Text();
  Key(t, xkey::Down);
  for (char c : std::string("85.00")) Key(t, std::string(1, c));
  Key(t, xkey::Up);
  ASSERT_TRUE(t.WaitForRow(15, "Billing constant:     85.00")) << t.Text();
  Key(t, xkey::Right);  // Key
  ASSERT_TRUE(t.WaitForRow(15, "Billing key:")) << t.Text();
  Key(t, xkey::Down);
  Key(t, xkey::Right);  // the Code key holds the rate
  ASSERT_TRUE(t.WaitForRow(15, "Task")) << t.Text();
  Key(t, xkey::Right);
  ASSERT_TRUE(t.WaitForRow(15, "Code")) << t.Text();
  Key(t, xkey::Up);
  Key(t, xkey::Left);  // Constant again
  ASSERT_TRUE(t.WaitForRow(15, "Billing constant:     85.00")) << t.Text();
  Key(t, xkey::Right);  // and Key again: the key chosen before
  ASSERT_TRUE(t.WaitForRow(15, "Billing key:  Code")) << t.Text();
  Key(t, xkey::Left);
  ASSERT_TRUE(t.WaitForRow(15, "Billing constant:     85.00")) << t.Text();
  Key(t, xkey::Esc);
  ASSERT_TRUE(t.WaitForRow(1, "Options")) << t.Text();
  Key(t, xkey::Esc);
  ASSERT_TRUE(t.WaitForRow(25, "[Esc]=Quit")) << t.Text();
  t.SendEsc();
  ASSERT_EQ(t.WaitExit(), 0) << t.Text();

  const std::string dat = kstest::FileBytes(Path("work.dat"));
  EXPECT_EQ(dat[7 * 80 + 29], 'c');
  EXPECT_FLOAT_EQ(StoredRate(dat), 85.0f);
  kstest::Ran r = Run({"work", "--report"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("$85.00"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("$2.00"), std::string::npos) << r.out;
}

}  // namespace
