#pragma once
// Layout and painting of the treemap on a thread of its own. The newest request supersedes a
// running one, which stops soon; its picture arrives on the GUI thread with the layout it shows.
// Everything the layout reads of the folder model and the table is read while a job runs: the
// GUI thread holds the renderer (Hold) before it sorts the model or changes the totals or marks.
#include "TreemapPicture.h"

#include <QObject>
#include <QSize>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace tarvelo {

struct TTreemapJob {
  const TFolderModel* Nodes = nullptr;
  uint32_t Root = 0;
  QSize Size;
  uint64_t FreeSpace = 0;
  TPictureOptions Picture;
};

struct TTreemapFrame {
  QImage Image;
  TTreemapLayout Layout;
  const TFolderModel* Nodes = nullptr;
  uint64_t Generation = 0;
  double Milliseconds = 0;  // layout and painting
};

class TTreemapRenderer : public QObject {
  Q_OBJECT
public:
  explicit TTreemapRenderer(QObject* parent = nullptr);
  ~TTreemapRenderer() override;

  // Starts job, after the running one (if any) has stopped; returns its generation.
  uint64_t Request(TTreemapJob job);
  // Stops what runs or waits, and returns once nothing reads the model: before the model or the
  // table changes. Nothing arrives of what was stopped.
  void Hold();
  bool Busy() const;

signals:
  void Ready(std::shared_ptr<TTreemapFrame> frame);

private:
  void Work();

  TTileCategories Categories;
  mutable std::mutex Lock;
  std::condition_variable Wake;
  std::condition_variable Idle;
  std::optional<TTreemapJob> Next;
  uint64_t NextGeneration = 0;
  uint64_t Generation = 0;
  bool Running = false;
  bool Quit = false;
  std::atomic<bool> Cancel{false};
  std::thread Worker;
};

}  // namespace tarvelo
