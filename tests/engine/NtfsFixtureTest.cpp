// Dumps of real NTFS volumes made by ntfs-3g, against what an independent reader found in them.
#include <gtest/gtest.h>

#include "NtfsFixtures.h"

using namespace tarvelo;
using namespace tarvelo::test;

namespace {

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size() && i < 20; ++i) text += "  " + lines[i] + "\n";
  return text;
}

TEST(NtfsFixtures, DumpScansAgreeWithTheIndependentReader) {
  for (const char* image : {"basic", "fragmented", "c512"}) {
    auto engine = TNTFS_FILES::CreateForFile(NtfsImages + image + ".mft");
    engine->Scan();
    ASSERT_FALSE(engine->Failed) << image << ": " << engine->ErrorMessage;
    const auto differences = CompareWithNames(*engine, ReadNamesTsv(image));
    EXPECT_TRUE(differences.empty()) << image << "\n" << Join(differences);
    EXPECT_GT(engine->Entries.size(), 800u) << image;
  }
}

}  // namespace
