// Section T in the real window: the results of a scan handed over, the treemap shown at a panel
// size; how long its first picture, a zoom and the way back take, and the longest gap between
// the ticks of a 1 ms probe timer on the GUI thread meanwhile (a stall). Optional screenshots.
//
//   treemap_gui_bench SOURCE [--width W] [--height H] [--runs N] [--shots PREFIX]
#include "WindowFixture.h"
#include "SourceKind.h"
#include "TestHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tarvelo;

namespace {

// The longest gap between ticks of a 1 ms timer while the event loop runs until done.
struct TStallProbe {
  QTimer Timer;
  QElapsedTimer Clock;
  qint64 Last = 0, Longest = 0;
  TStallProbe() {
    Timer.setInterval(1);
    Timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&Timer, &QTimer::timeout, [this] {
      const qint64 now = Clock.nsecsElapsed();
      Longest = std::max(Longest, now - Last);
      Last = now;
    });
  }
  void Start() {
    Clock.start();
    Last = 0;
    Longest = 0;
    Timer.start();
  }
  double StopMs() {
    Timer.stop();
    return double(Longest) / 1e6;
  }
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  TTestHome home;
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: treemap_gui_bench SOURCE [--width W] [--height H] [--runs N] [--shots PREFIX]\n");
    return 2;
  }
  int width = 1600, height = 1000, runs = 5;
  QString shots;
  for (int i = 2; i + 1 < argc; i += 2) {
    const QString name = QString::fromLocal8Bit(argv[i]);
    if (name == QLatin1String("--width")) width = std::atoi(argv[i + 1]);
    else if (name == QLatin1String("--height")) height = std::atoi(argv[i + 1]);
    else if (name == QLatin1String("--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
    else if (name == QLatin1String("--shots")) shots = QString::fromLocal8Bit(argv[i + 1]);
  }
  TWindowFixture fixture;
  TTestWindow window = fixture.Make();
  window->resize(width + 40, height + 400);
  window->show();
  auto engine = CreateEngine(argv[1], TSourceKind::Detect);
  engine->Scan();
  LoadResults(window, std::move(engine));
  window.Actions()->actShowTreemap->setChecked(true);
  window.splTreemap()->setSizes({window.splTreemap()->height() - height, height});
  TTreemapController& map = window.Treemap();
  QSignalSpy shown(&map, &TTreemapController::FrameShown);
  shown.wait(20000);
  std::printf("panel %dx%d, %d cores\n", map.View()->width(), map.View()->height(), QThread::idealThreadCount());
  const auto measure = [&](const std::function<void()>& step, double& stall) {
    TStallProbe probe;
    QElapsedTimer clock;
    shown.clear();
    probe.Start();
    clock.start();
    step();
    shown.wait(20000);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    stall = probe.StopMs();
    return ms;
  };
  // The zoom goes into the root's largest folder.
  const TFolderModel& nodes = window.TreeModel()->Nodes();
  uint32_t zoom = 0;
  for (uint32_t row = 0; row < nodes.ChildCount(0); ++row) {
    const uint32_t c = nodes.Child(0, row);
    if (nodes.ChildCount(c) && (zoom == 0 || TileSize(*nodes.Entry(c)) > TileSize(*nodes.Entry(zoom)))) zoom = c;
  }
  std::vector<double> whole, in, stalls;
  for (int run = 0; run < runs; ++run) {
    double s1 = 0, s2 = 0;
    in.push_back(measure([&] { map.ZoomTo(zoom); }, s1));
    if (run == 0 && !shots.isEmpty()) window->grab().save(shots + QStringLiteral("-zoomed.png"));
    whole.push_back(measure([&] { map.ZoomTo(0); }, s2));
    stalls.push_back(std::max(s1, s2));
  }
  if (!shots.isEmpty()) window->grab().save(shots + QStringLiteral(".png"));
  std::printf("whole scan %.1f ms (worker %.1f ms), zoom %.1f ms, longest GUI stall %.1f ms (median of %d)\n",
              Median(whole), map.LastMilliseconds(), Median(in), *std::max_element(stalls.begin(), stalls.end()), runs);
  return 0;
}
