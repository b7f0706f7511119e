#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "CaseTableGuard.h"
#include "NtfsFixtures.h"
#include "RecordBuilder.h"
#include "ScanEngine.h"
#include "SourceKind.h"

using namespace tarvelo;
using namespace tarvelo::test;
namespace fs = std::filesystem;

namespace {

// Whatever the source, a scan that cannot read it ends with Failed and the reason, and raises
// nothing: the window and the command line check the one flag.
TEST(ScanEngine, EveryKindOfSourceReportsItsFailureTheSameWay) {
  const TCaseTableGuard caseTable;
  const std::string dump =
      WriteDump("fails.MFT", std::vector<std::vector<uint8_t>>(200, FileRecord(5, u"f", 1))).string();
  const std::string image = (TempDir() / "fails.img").string();
  fs::copy_file(NtfsImages + "basic.img", image, fs::copy_options::overwrite_existing);
  fs::resize_file(image, 3000 * 4096 + 2048);  // inside its MFT
  const std::string json = (TempDir() / "fails.json").string();
  std::ofstream(json, std::ios::binary) << "[1,2,{},[{\"name\":\"r\"},{\"name\":\"a\"";
  const std::string folder = (TempDir() / "no-such-folder").string();
  // A path longer than a cut message would keep: the reason still comes whole.
  const std::string deep = (TempDir() / std::string(200, 'd') / std::string(200, 'e') / "missing").string();
  struct TCase {
    TSourceKind Kind;
    std::string Path;
    std::string Message;                    // the whole message, or what comes before the reason
    bool Reason;                            // a reason follows the message
    std::function<void(TNTFS_FILES&)> Set;  // what happens around the scan
  };
  const TCase cases[] = {
      {TSourceKind::Dump, dump, "Did not read correct number of bytes", false,
       [&](TNTFS_FILES& e) {
         // The dump shrinks after the first batch was read.
         e.OnProgress = [&](int, uint64_t, uint64_t) { fs::resize_file(dump, 100 * 1024 + 500); };
       }},
      {TSourceKind::Volume, image, "Could not read the MFT at byte ", true, {}},
      {TSourceKind::Folder, folder, "Could not read the folder " + folder + ": ", true, {}},
      {TSourceKind::Folder, deep, "Could not read the folder " + deep + ": ", true, {}},
      {TSourceKind::Ncdu, json, "Invalid ncdu export at byte ", true, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    auto engine = CreateEngine(c.Path, c.Kind);
    ASSERT_EQ(engine->Kind(), c.Kind);
    if (c.Set) c.Set(*engine);
    EXPECT_NO_THROW(engine->Scan());
    EXPECT_TRUE(engine->Failed);
    const std::string& message = engine->ErrorMessage;
    if (!c.Reason) {
      EXPECT_EQ(message, c.Message);
      continue;
    }
    EXPECT_EQ(message.rfind(c.Message, 0), 0u) << message;
    EXPECT_GT(message.size(), c.Message.size()) << message;
  }
}

}  // namespace
