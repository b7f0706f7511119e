/*
 * Checks how a command line is split into switches and positional parameters. The tests build a
 * TCmdLine, mostly through Line, which puts a program path in front of the given arguments, and
 * then query it by switch name or by position.
 */
#include "CmdLine.h"
#include "TestCmdLine.h"

#include <gtest/gtest.h>

using tarvelo::TCmdLine;
using tarvelo::test::Line;

TEST(CmdLine, SwitchValues) {
  struct Case {
    QStringList Args;
    const char* Admin;  // value of GetCmdSwitch("admin")
  };
  const Case cases[] = {
      {{}, ""},
      {{"--admin"}, "1"},
      {{"--Admin"}, "1"},
      {{"--ADMIN=1"}, "1"},
      {{"--admin=0"}, "0"},
      {{"--admin=1", "--admin=0"}, "1"},  // the first match wins
      {{"--administrator"}, ""},          // the whole name must match
      {{"--admin="}, ""},
      {{"--admin=a=b"}, "a=b"},  // the value is everything after the first "="
      {{"-admin"}, ""},          // one dash is a positional parameter
      {{"--", "--admin"}, ""},   // after "--" nothing is a switch
  };
  for (const Case& c : cases)
    EXPECT_EQ(Line(c.Args).GetCmdSwitch("admin").toStdString(), c.Admin) << c.Args.join(' ').toStdString();
  // The second argument comes back for an absent switch; the table above calls without it and gets
  // an empty text.
  EXPECT_EQ(Line({}).GetCmdSwitch("admin", "dflt"), "dflt");
}

TEST(CmdLine, PositionalsSkipSwitchesAndKeepBlanks) {
  const TCmdLine cmd = Line({"--runningas", "/home/ann/My Files", "--admin", "-x", "--", "--odd"});
  EXPECT_EQ(cmd.ProgramPath(), "/opt/tarvelo/tarvelo");
  EXPECT_EQ(cmd.GetCmdParam(1), "/home/ann/My Files");
  EXPECT_EQ(cmd.GetCmdParam(2), "-x");
  // The "--" takes no position itself, so "--odd" directly follows "-x" as parameter 3.
  EXPECT_EQ(cmd.GetCmdParam(3), "--odd");
  EXPECT_EQ(cmd.GetCmdParam(4), "");
  // Positions count from 1; 0 does not give the program path.
  EXPECT_EQ(cmd.GetCmdParam(0), "");
  EXPECT_EQ(cmd.GetCmdSwitchesQuoted(), QStringList({"--runningas", "--admin"}));
  EXPECT_EQ(cmd.GetCmdSwitch("runningas"), "1");
}

TEST(CmdLine, NoArgumentsAtAll) {
  // Built directly, since Line would add a program path.
  const TCmdLine cmd{QStringList()};
  EXPECT_EQ(cmd.ProgramPath(), "");
  EXPECT_EQ(cmd.GetCmdParam(1), "");
  EXPECT_TRUE(cmd.GetCmdSwitchesQuoted().isEmpty());
}
