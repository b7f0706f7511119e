#pragma once
// Every window test runs with HOME and the XDG folders in a temporary folder of its own, set
// before the application starts (GLib and Qt keep what they read first): the window writes the
// file managers' entries there at its first show, and the trash lies there.
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tarvelo {

class TTestHome {
public:
  TTestHome() {
    Folder.setAutoRemove(false);
    ::setenv("HOME", Folder.path().toLocal8Bit().constData(), 1);
    ::setenv("XDG_DATA_HOME", Folder.filePath(QStringLiteral(".local/share")).toLocal8Bit().constData(), 1);
    ::setenv("XDG_CONFIG_HOME", Folder.filePath(QStringLiteral(".config")).toLocal8Bit().constData(), 1);
    ::unsetenv("PKEXEC_UID");
  }
  // By the bytes of the names: Qt's removal stops at a name that is not UTF-8.
  ~TTestHome() {
    std::error_code ignored;
    std::filesystem::remove_all(Folder.path().toStdString(), ignored);
  }
  QString Path() const { return Folder.path(); }
  QString DataHome() const { return Folder.filePath(QStringLiteral(".local/share")); }

private:
  QTemporaryDir Folder;
};

}  // namespace tarvelo

// QTEST_MAIN with the test home set up before the application.
#define TARVELO_TEST_MAIN(TestObject) QTEST_MAIN_WRAPPER(TestObject, tarvelo::TTestHome testHome; QTEST_MAIN_SETUP())
