// Failures reach the user instead of vanishing, and none of them ends the program.
#include "ErrorReporting.h"

#include <QAction>
#include <QTest>
#include <stdexcept>

using namespace tarvelo;

namespace {

class TThrowingObject : public QObject {
public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("disk on fire");
    return QObject::event(e);
  }
};

}  // namespace

class ErrorReportingTest : public QObject {
  Q_OBJECT
  QStringList Shown;

private slots:
  void init() {
    Shown.clear();
    SetErrorPresenter([this](QWidget*, const QString& message) { Shown << message; });
  }
  void cleanup() { SetErrorPresenter({}); }

  void CommandErrorsAreShownAfterTheEvent() {
    QAction action;
    QObject::connect(&action, &QAction::triggered, [] {
      RunCommand(nullptr, [] { throw std::runtime_error("Could not start a new instance of Tarvelo."); });
    });
    action.trigger();
    QVERIFY(Shown.isEmpty());  // not in the middle of the handler (it may be painting)
    QTRY_COMPARE(Shown, QStringList{"Could not start a new instance of Tarvelo."});
    RunCommand(nullptr, [] { throw 42; });
    QTRY_COMPARE(Shown.size(), 2);
    QCOMPARE(Shown[1], QStringLiteral("An unknown error occurred."));
  }

  void ExceptionsEscapingEventHandlersAreShownOnce() {
    TThrowingObject object;
    for (int i = 0; i < 3; ++i) {
      QEvent event(QEvent::User);
      QCOMPARE(QCoreApplication::sendEvent(&object, &event), false);
    }
    QTRY_COMPARE(Shown, QStringList{"disk on fire"});
    QTest::qWait(20);
    QCOMPARE(Shown.size(), 1);  // a fault that repeats at every repaint does not flood the screen
  }
};

int main(int argc, char** argv) {
  TTarveloApplication app(argc, argv);
  ErrorReportingTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "ErrorReportingTest.moc"
