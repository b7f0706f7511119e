#pragma once
// Every window test runs with HOME and the XDG folders in a temporary folder of its own, set
// before the application starts (GLib and Qt keep what they read first): the window writes the
// file managers' entries there at its first show, and the trash lies there.
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

namespace tarvelo {

class TTestHome {
public:
  TTestHome() {
    Folder.setAutoRemove(true);
    ::setenv("HOME", Folder.path().toLocal8Bit().constData(), 1);
    ::setenv("XDG_DATA_HOME", Folder.filePath(QStringLiteral(".local/share")).toLocal8Bit().constData(), 1);
    ::setenv("XDG_CONFIG_HOME", Folder.filePath(QStringLiteral(".config")).toLocal8Bit().constData(), 1);
    ::unsetenv("PKEXEC_UID");
  }
  QString Path() const { return Folder.path(); }
  QString DataHome() const { return Folder.filePath(QStringLiteral(".local/share")); }

private:
  QTemporaryDir Folder;
};

}  // namespace tarvelo

// QTEST_MAIN with the test home set up before the application.
#define TARVELO_TEST_MAIN(TestObject) QTEST_MAIN_WRAPPER(TestObject, tarvelo::TTestHome testHome; QTEST_MAIN_SETUP())
