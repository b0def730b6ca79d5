#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

// Brings results of other threads back to the main thread. A result that is
// expected carries a due time on the real-time clock: in a deterministic run it
// becomes visible in the first frame that reaches that time, the main loop
// waiting for a late worker; otherwise as soon as it arrives.
class MainThreadQueue {
 public:
  class Expectation;
  using ExpectationPtr = std::shared_ptr<Expectation>;

  explicit MainThreadQueue(bool deterministic = false) : deterministic_(deterministic) {
    // Room from the start: a frame that runs a few tasks allocates nothing.
    entries_.reserve(kRoom);
    keep_.reserve(kRoom);
    run_.reserve(kRoom);
  }
  void SetDeterministic(bool d) { deterministic_ = d; }
  bool deterministic() const { return deterministic_; }

  // From any thread: run task on the main thread at the next frame.
  void Post(std::function<void()> task);
  // From the main thread: reserve a slot for a result due at dueTime.
  ExpectationPtr Expect(double dueTime);
  // From any thread: deliver the result of a reservation.
  static void Fulfil(const ExpectationPtr& e, std::function<void()> task);

  // Main thread, start of a frame: runs what is due at now.
  void RunDue(double now);
  std::size_t pendingCount();

 private:
  struct Entry {
    double due;
    std::uint64_t seq;
    ExpectationPtr expectation;  // null for plain posts
    std::function<void()> task;
  };
  std::mutex mutex_;
  std::condition_variable cv_;
  static constexpr std::size_t kRoom = 16;
  std::vector<Entry> entries_;
  std::vector<Entry> keep_;                 // scratch of RunDue, kept between frames
  std::vector<std::function<void()>> run_;  // likewise
  std::atomic<std::size_t> count_{0};       // entries_.size(), readable without the lock
  std::uint64_t nextSeq_ = 0;
  bool deterministic_;
  friend class Expectation;
};

class MainThreadQueue::Expectation {
 public:
  explicit Expectation(MainThreadQueue* q) : queue_(q) {}

 private:
  friend class MainThreadQueue;
  MainThreadQueue* queue_;
  bool fulfilled_ = false;
  std::function<void()> task_;
};

}  // namespace engine
