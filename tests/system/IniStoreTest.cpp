/*
 * Checks the INI store: text is loaded, changed by section and key, and turned back into text or a
 * file. Edits must leave the comments, order and spelling of the existing lines as they are. The
 * typed reads and writes are checked on top of the plain text values.
 */
#include "IniStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using tarvelo::TIniStore;

namespace {
const QString S = QStringLiteral("frmTarveloMain");
}

// A section named twice: only the first one is read and written.
TEST(IniStore, ExistingKeysKeepTheirPlaceAndNewOnesAreAppendedToTheirSection) {
  TIniStore store;
  store.LoadFromText(
      "; my notes\r\n[other]\r\nx=1\r\n\r\n[FRMTARVELOMAIN]\r\nb=2\r\nNormPos=1,2,3,4\r\n\r\n[last]\r\ny=2\r\n"
      "[frmTarveloMain]\r\nlate=3\r\n");
  store.SetValue(S, "a", "new");
  store.SetValue(S, "B", "changed");
  store.SetValue("fresh", "k", "v");
  // "B" changes the line "b" in place and keeps its spelling. "a" goes after the section's last
  // key, before the blank line, and the new section goes to the end. CRLF becomes LF.
  EXPECT_EQ(store.ToText(),
            "; my notes\n[other]\nx=1\n\n[FRMTARVELOMAIN]\nb=changed\nNormPos=1,2,3,4\na=new\n\n"
            "[last]\ny=2\n[frmTarveloMain]\nlate=3\n\n[fresh]\nk=v\n");
  EXPECT_EQ(store.Value(S, "normpos"), "1,2,3,4");  // a list of numbers stays one text
  // Key b exists only in the main section; a lookup does not reach into another one.
  EXPECT_EQ(store.Value("other", "b"), std::nullopt);
  EXPECT_EQ(store.Value(S, "late"), std::nullopt);
}

TEST(IniStore, TypedReads) {
  TIniStore store;
  store.LoadFromText(
      "[frmTarveloMain]\nempty=\nnum= 42 \nbad=12px\nneg=-3\n"
      "t1=TRUE\nt2=yes\nt3=y\nf1=False\nf2=NO\nf3=n\nother=1\n");
  bool ok = true;
  // An empty value reads as 0, not as the default 7. A missing key gives the default and leaves ok
  // true; only "12px", which is no number, gives the default with ok false.
  EXPECT_EQ(store.ReadInteger(S, "empty", 7, &ok), 0);
  EXPECT_TRUE(ok);
  EXPECT_EQ(store.ReadInteger(S, "num", 7), 42);
  EXPECT_EQ(store.ReadInteger(S, "neg", 7), -3);
  EXPECT_EQ(store.ReadInteger(S, "missing", 7, &ok), 7);
  EXPECT_TRUE(ok);
  EXPECT_EQ(store.ReadInteger(S, "bad", 7, &ok), 7);
  EXPECT_FALSE(ok);
  for (const char* key : {"t1", "t2", "t3"}) EXPECT_EQ(store.ReadBool(S, key), true) << key;
  for (const char* key : {"f1", "f2", "f3"}) EXPECT_EQ(store.ReadBool(S, key), false) << key;
  // No value rather than false, so the caller can choose its own default.
  for (const char* key : {"other", "empty", "missing"}) EXPECT_EQ(store.ReadBool(S, key), std::nullopt) << key;
}

TEST(IniStore, WritesBooleansAsTrueFalseAndSavesCreatingTheFolder) {
  QTemporaryDir dir;
  const QString file = dir.filePath("sub/folder/t.ini");
  TIniStore store;
  EXPECT_FALSE(store.LoadFromFile(file));
  store.WriteBool(S, "on", true);
  store.WriteBool(S, "off", false);
  store.WriteInteger(S, "n", -5);
  ASSERT_TRUE(store.SaveToFile(file));
  TIniStore again;
  ASSERT_TRUE(again.LoadFromFile(file));
  EXPECT_EQ(again.ToText(), "[frmTarveloMain]\non=TRUE\noff=FALSE\nn=-5\n");
}
