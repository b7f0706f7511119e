/*
 * Runs one worker thread that makes treemap pictures and highlights, one job at a time. Requests
 * leave a job under the lock and wake the worker; a newer one replaces the one of its kind still
 * waiting, and a finished result is sent back by a queued call. Two generation counters, one for
 * pictures and one for highlights, tell whether a result is still wanted when it arrives.
 */
#include "TreemapRenderer.h"

#include <chrono>

namespace tarvelo {

// The thread starts here, so whatever Work uses must be declared before Worker.
TTreemapRenderer::TTreemapRenderer(QObject* parent) : QObject(parent), Worker([this] { Work(); }) {}

TTreemapRenderer::~TTreemapRenderer() {
  {
    const std::lock_guard<std::mutex> lock(Lock);
    Quit = true;
    Next.reset();
    // Makes a running job stop early, so that join does not wait for a whole picture.
    Cancel = true;
  }
  Wake.notify_all();
  Worker.join();
}

uint64_t TTreemapRenderer::Request(TTreemapJob job) {
  const std::lock_guard<std::mutex> lock(Lock);
  Next = std::move(job);
  Cancel = true;  // a running job gives way
  Wake.notify_all();
  return ++NextGeneration;
}

// Blocks until the worker is idle, after which the caller may change the nodes. The raised
// generations drop a result already queued but not yet delivered.
void TTreemapRenderer::Hold() {
  std::unique_lock<std::mutex> lock(Lock);
  Next.reset();
  NextHighlight.reset();
  Cancel = true;
  Idle.wait(lock, [this] { return !Running; });
  ++NextGeneration;  // what ran is stale
  ++HighlightGeneration;
}

bool TTreemapRenderer::Busy() const {
  const std::lock_guard<std::mutex> lock(Lock);
  return Running || Next || NextHighlight;
}

void TTreemapRenderer::RequestHighlight(std::shared_ptr<const TTreemapFrame> frame, const TStatisticsFilter& filter) {
  const std::lock_guard<std::mutex> lock(Lock);
  NextHighlight = THighlightJob{std::move(frame), filter};
  if (RunningHighlight) Cancel = true;  // a picture being made goes on
  ++HighlightGeneration;
  Wake.notify_all();
}

void TTreemapRenderer::Work() {
  std::unique_lock<std::mutex> lock(Lock);
  for (;;) {
    Wake.wait(lock, [this] { return Quit || Next || NextHighlight; });
    if (Quit) return;
    // Reset under the lock as the job is taken, so a Cancel set from here on is meant for this
    // job.
    Cancel = false;
    Running = true;
    // A waiting picture goes before a waiting highlight.
    if (Next) {
      const TTreemapJob job = std::move(*Next);
      Next.reset();
      Paint(job, NextGeneration, lock);
    } else {
      const THighlightJob job = std::move(*NextHighlight);
      NextHighlight.reset();
      RunningHighlight = true;
      Highlight(job, HighlightGeneration, lock);
      RunningHighlight = false;
    }
    Running = false;
    Idle.notify_all();
  }
}

// Runs with lock released, and returns with it held.
void TTreemapRenderer::Paint(const TTreemapJob& job, uint64_t generation, std::unique_lock<std::mutex>& lock) {
  // The layout reads the nodes without the lock; whoever changes them must call Hold first.
  lock.unlock();
  const auto start = std::chrono::steady_clock::now();
  auto frame = std::make_shared<TTreemapFrame>();
  TTreemapOptions options;
  options.Width = job.Size.width();
  options.Height = job.Size.height();
  options.Root = job.Root;
  options.FreeSpace = job.FreeSpace;
  options.Cancel = &Cancel;
  frame->Layout.Build(*job.Nodes, options);
  TPictureOptions picture = job.Picture;
  picture.Cancel = &Cancel;
  if (!frame->Layout.Cancelled()) frame->Image = PaintTreemapPicture(frame->Layout, *job.Nodes, Categories, picture);
  frame->Nodes = job.Nodes;
  frame->Generation = generation;
  frame->Milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

  lock.lock();
  if (Cancel || frame->Layout.Cancelled() || frame->Image.isNull() || generation != NextGeneration) return;
  QMetaObject::invokeMethod(
      this,
      [this, frame] {
        // A hold or a newer request since: this picture shows what is gone.
        std::unique_lock<std::mutex> guard(Lock);
        const bool current = frame->Generation == NextGeneration;
        // Released before the signal: a slot that calls Request or Hold would otherwise lock the
        // same mutex twice.
        guard.unlock();
        if (current) emit Ready(frame);
      },
      Qt::QueuedConnection);
}

void TTreemapRenderer::Highlight(const THighlightJob& job, uint64_t generation, std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  // Categories is used without the lock: Paint and Highlight both run on the worker's thread, one
  // after the other.
  TStatisticsMatch match(job.Filter, [this](TNameView name) { return Categories.OfName(name); });
  std::shared_ptr<TTreemapHighlight> highlight = HighlightTiles(*job.Frame, match, &Cancel);
  lock.lock();
  if (Cancel || !highlight || generation != HighlightGeneration) return;
  highlight->Generation = generation;
  QMetaObject::invokeMethod(
      this,
      [this, highlight] {
        std::unique_lock<std::mutex> guard(Lock);
        const bool current = highlight->Generation == HighlightGeneration;
        guard.unlock();
        if (current) emit HighlightReady(highlight);
      },
      Qt::QueuedConnection);
}

}  // namespace tarvelo
