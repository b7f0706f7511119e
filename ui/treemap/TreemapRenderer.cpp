#include "TreemapRenderer.h"

#include <chrono>

namespace tarvelo {

TTreemapRenderer::TTreemapRenderer(QObject* parent) : QObject(parent), Worker([this] { Work(); }) {}

TTreemapRenderer::~TTreemapRenderer() {
  {
    const std::lock_guard<std::mutex> lock(Lock);
    Quit = true;
    Next.reset();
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

void TTreemapRenderer::Hold() {
  std::unique_lock<std::mutex> lock(Lock);
  Next.reset();
  Cancel = true;
  Idle.wait(lock, [this] { return !Running; });
  ++NextGeneration;  // what ran is stale
}

bool TTreemapRenderer::Busy() const {
  const std::lock_guard<std::mutex> lock(Lock);
  return Running || Next;
}

void TTreemapRenderer::Work() {
  std::unique_lock<std::mutex> lock(Lock);
  for (;;) {
    Wake.wait(lock, [this] { return Quit || Next; });
    if (Quit) return;
    const TTreemapJob job = std::move(*Next);
    Next.reset();
    Cancel = false;
    Running = true;
    const uint64_t generation = NextGeneration;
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
    Running = false;
    Idle.notify_all();
    if (Cancel || frame->Layout.Cancelled() || frame->Image.isNull() || generation != NextGeneration) continue;
    QMetaObject::invokeMethod(
        this,
        [this, frame] {
          // A hold or a newer request since: this picture shows what is gone.
          std::unique_lock<std::mutex> guard(Lock);
          const bool current = frame->Generation == NextGeneration;
          guard.unlock();
          if (current) emit Ready(frame);
        },
        Qt::QueuedConnection);
  }
}

}  // namespace tarvelo
