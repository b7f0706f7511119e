// Where the window of a new instance opened from another window goes.
#include "Relaunch.h"

#include <gtest/gtest.h>

using namespace tarvelo;

TEST(NewInstance, CascadesBesideTheOtherWindow) {
  const QRect area(0, 0, 1600, 1000);
  struct Case {
    QPoint From;
    QSize Size;
    QPoint Expected;
  };
  const Case cases[] = {
      {{100, 80}, {991, 614}, {132, 112}},  // a step right of and below it
      {{600, 80}, {991, 614}, {0, 0}},      // the step would push it off: the corner
      {{0, 0}, {1600, 1000}, {32, 32}},     // as large as the screen: stepped, never on top
      {{10, 10}, {1590, 990}, {42, 42}},    // the corner is as good as the same place
      {{200, 50}, {2000, 800}, {232, 82}},  // wider than the screen: stepped while its corner is on it
      {{-300, 50}, {991, 614}, {0, 0}},     // its corner would be off the screen
      {{1590, 990}, {991, 614}, {0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CascadePosition(c.From, c.Size, area), c.Expected)
        << c.From.x() << "," << c.From.y() << " " << c.Size.width() << "x" << c.Size.height();
  // Another screen's area: its own corner.
  EXPECT_EQ(CascadePosition({2500, 100}, {991, 614}, QRect(1600, 0, 1920, 1080)), QPoint(1600, 0));
}
