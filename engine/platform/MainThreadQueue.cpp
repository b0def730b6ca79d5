#include "engine/platform/MainThreadQueue.h"

#include <algorithm>

namespace engine {

void MainThreadQueue::Post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  entries_.push_back({-1e300, nextSeq_++, nullptr, std::move(task)});
}

MainThreadQueue::ExpectationPtr MainThreadQueue::Expect(double dueTime) {
  auto e = std::make_shared<Expectation>(this);
  std::lock_guard lock(mutex_);
  entries_.push_back({dueTime, nextSeq_++, e, nullptr});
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
  std::vector<std::function<void()>> run;
  {
    std::unique_lock lock(mutex_);
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
      return a.due < b.due || (a.due == b.due && a.seq < b.seq);
    });
    std::vector<Entry> keep;
    for (Entry& e : entries_) {
      // Due times are sums of frame times: allow for their rounding.
      const bool isDue = !e.expectation || !deterministic_ || e.due <= now + 1e-9;
      if (!isDue) {
        keep.push_back(std::move(e));
        continue;
      }
      if (e.expectation) {
        if (deterministic_) {
          cv_.wait(lock, [&] { return e.expectation->fulfilled_; });
        } else if (!e.expectation->fulfilled_) {
          keep.push_back(std::move(e));
          continue;
        }
        run.push_back(std::move(e.expectation->task_));
      } else {
        run.push_back(std::move(e.task));
      }
    }
    entries_ = std::move(keep);
  }
  for (auto& task : run)
    if (task) task();
}

std::size_t MainThreadQueue::pendingCount() {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace engine
