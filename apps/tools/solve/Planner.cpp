#include "apps/tools/solve/Planner.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "apps/tools/solve/Branches.h"

namespace solve {

namespace {

// What one attempt in a forked copy came to.
struct Attempt {
  enum class End : char { Reached = 'R', Died = 'D', Failed = 'F' };
  End end = End::Failed;
  float endY = 0;         // the ball's height at the end
  std::vector<Act> acts;  // as played, up to the end

  static constexpr std::size_t kHead = 1 + sizeof endY;

  std::string Bytes() const {
    std::string out(kHead, '\0');
    out[0] = static_cast<char>(end);
    std::memcpy(out.data() + 1, &endY, sizeof endY);
    for (Act a : acts) out.push_back(static_cast<char>(a));
    return out;
  }

  static Attempt From(const std::string& bytes) {
    Attempt a;
    if (bytes.size() < kHead) return a;
    a.end = static_cast<End>(bytes[0]);
    std::memcpy(&a.endY, bytes.data() + 1, sizeof a.endY);
    for (std::size_t i = kHead; i < bytes.size(); ++i) a.acts.push_back(static_cast<Act>(bytes[i]));
    return a;
  }
};

bool Over(const Probe& p) {
  return p.dead || !p.playing;
}

// Counts the acts since the score last rose.
class StallCount {
 public:
  StallCount(std::int32_t score, int stalled) : best_(score), since_(stalled) {}
  // After an act: whether the ball has now gone more than `limit` acts without climbing.
  bool Stuck(const Probe& p, int limit) {
    if (p.score > best_) {
      best_ = p.score;
      since_ = 0;
    } else {
      ++since_;
    }
    return since_ > limit;
  }

 private:
  std::int32_t best_;
  int since_;
};

// In the copy: play `acts`, then decide on until there are `length` of them,
// the ball dies or it stops climbing.
Attempt Climb(Driver& run, const Goal& goal, const PlanOptions& options, std::vector<Act> acts,
              std::size_t length, int stalled, int rollouts, std::uint64_t key) {
  Attempt at;
  auto frame = [&run](const std::vector<engine::InputEvent>& events) { return run.Frame(events); };
  StallCount stall(run.sim().Look().score, stalled);
  const int period = options.search.period;
  for (std::size_t i = 0; i < acts.size(); ++i) {
    if (Over(run.sim().Look())) {
      at.acts.assign(acts.begin(), acts.begin() + static_cast<std::ptrdiff_t>(i));
      at.end = Attempt::End::Died;
      return at;
    }
    if (!PlayAct(acts[i], period, frame)) return at;
    if (stall.Stuck(run.sim().Look(), options.stallLimit)) {
      at.acts.assign(acts.begin(), acts.begin() + static_cast<std::ptrdiff_t>(i + 1));
      at.end = Attempt::End::Died;
      return at;
    }
  }
  at.acts = std::move(acts);
  while (at.acts.size() < length) {
    if (Over(run.sim().Look())) {
      at.end = Attempt::End::Died;
      return at;
    }
    const Decision d = Decide(run, goal, options.search, rollouts, key + at.acts.size() * 131);
    if (!d.ok) return at;
    at.acts.push_back(d.act);
    if (!PlayAct(d.act, period, frame)) return at;
    if (stall.Stuck(run.sim().Look(), options.stallLimit)) {
      at.end = Attempt::End::Died;
      return at;
    }
  }
  at.end = Over(run.sim().Look()) ? Attempt::End::Died : Attempt::End::Reached;
  return at;
}

}  // namespace

Plan PlanAhead(Driver& run, const Goal& goal, const PlanOptions& options, std::vector<Act> plan,
               std::size_t length, int stalled, std::uint64_t key) {
  Plan out;
  std::vector<Act> decisions = std::move(plan);
  float highest = run.sim().Look().ballY;
  std::vector<Act> longest;  // the attempt that got furthest, for a plan that fails
  int streak = 0;            // retreats since an attempt last died higher up than before
  for (std::uint64_t salt = 0;; ++salt) {
    const int rollouts = options.search.rollouts * (1 + std::min(streak, 3));
    const auto bytes = RunInCopy([&] {
      Attempt at =
          Climb(run, goal, options, decisions, length, stalled, rollouts, key + salt * 65537);
      at.endY = run.sim().Look().ballY;
      return at.Bytes();
    });
    if (!bytes) {
      out.broken = true;
      out.message = "a planning copy of the game died";
      return out;
    }
    Attempt at = Attempt::From(*bytes);
    if (at.end == Attempt::End::Failed) {
      out.broken = true;
      out.message = "a planning copy of the game stopped";
      return out;
    }
    if (at.acts.size() > longest.size()) longest = at.acts;
    if (at.end == Attempt::End::Reached) {
      out.ok = true;
      out.acts = std::move(at.acts);
      return out;
    }
    if (++out.retreats > options.maxRetreats) {
      out.message = "gave up after " + std::to_string(options.maxRetreats) + " retreats";
      out.acts = std::move(longest);
      return out;
    }
    // Only a death higher up than any before counts as getting further:
    // a ball kept alive below an obstacle it cannot pass lives longer each
    // time without climbing, and must be taken back further instead.
    if (at.endY > highest + 1.0f) {
      highest = at.endY;
      streak = 0;
    }
    ++streak;
    const std::size_t back =
        std::min({at.acts.size(), std::size_t{6} << std::min(streak, 3), kFurthestRetreat});
    decisions.assign(at.acts.begin(), at.acts.end() - static_cast<std::ptrdiff_t>(back));
    if (options.search.verbose)
      std::fprintf(stderr, "planner: dead end at %.1f, %zu acts ahead: back %zu\n", at.endY,
                   at.acts.size(), back);
  }
}

}  // namespace solve
