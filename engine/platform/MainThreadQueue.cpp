#include "engine/platform/MainThreadQueue.h"

#include <algorithm>

namespace engine {

void MainThreadQueue::Post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  entries_.push_back({-1e300, nextSeq_++, nullptr, std::move(task)});
  count_.store(entries_.size(), std::memory_order_release);
}

MainThreadQueue::ExpectationPtr MainThreadQueue::Expect(double dueTime) {
  auto e = std::make_shared<Expectation>(this);
  std::lock_guard lock(mutex_);
  entries_.push_back({dueTime, nextSeq_++, e, nullptr});
  count_.store(entries_.size(), std::memory_order_release);
  return e;
}

void MainThreadQueue::Fulfil(const ExpectationPtr& e, std::function<void()> task) {
  MainThreadQueue* q = e->queue_;
  {
    std::lock_guard lock(q->mutex_);
    e->task_ = std::move(task);
    e->fulfilled_ = true;
  }
  q->cv_.notify_all();
}

void MainThreadQueue::RunDue(double now) {
  // Most frames have nothing queued. A post racing with this check is seen
  // in the next frame, as it would be had it come a moment later.
  if (count_.load(std::memory_order_acquire) == 0) return;
  run_.clear();
  {
    std::unique_lock lock(mutex_);
    // (due, seq) orders every entry: a plain sort is the stable one.
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
      return a.due < b.due || (a.due == b.due && a.seq < b.seq);
    });
    keep_.clear();
    for (Entry& e : entries_) {
      // Due times are sums of frame times: allow for their rounding.
      const bool isDue = !e.expectation || !deterministic_ || e.due <= now + 1e-9;
      if (!isDue) {
        keep_.push_back(std::move(e));
        continue;
      }
      if (e.expectation) {
        if (deterministic_) {
          cv_.wait(lock, [&] { return e.expectation->fulfilled_; });
        } else if (!e.expectation->fulfilled_) {
          keep_.push_back(std::move(e));
          continue;
        }
        run_.push_back(std::move(e.expectation->task_));
      } else {
        run_.push_back(std::move(e.task));
      }
    }
    entries_.swap(keep_);
    keep_.clear();
    count_.store(entries_.size(), std::memory_order_release);
  }
  // A task may queue more (run in the next frame); it never runs the queue itself.
  std::vector<std::function<void()>> run;
  run.swap(run_);
  for (auto& task : run)
    if (task) task();
  run.clear();
  if (run_.empty()) run_.swap(run);  // keep the storage for the next frame
}

std::size_t MainThreadQueue::pendingCount() {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace engine
