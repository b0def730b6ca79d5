#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

// An in-process stand-in for a mobile ads SDK. It never touches the network:
// whether a load fills is drawn from its own seeded stream, and every report
// (initialisation, ad events) is raised on its worker thread after a latency.
// Standard library only.
namespace sdk::ads {

// Runs a report. The SDK calls it from its worker thread (or, with inline
// reports, from the requesting thread); the caller may carry the report to
// another thread before running it.
using Deliver = std::function<void(std::function<void()> report)>;

// A full-screen ad while it covers the screen.
struct ShownAd {
  std::uint64_t id = 0;  // one per show
  std::string unitId;
  std::string kind;      // "interstitial" or "rewarded"
  double rewardAt = -1;  // rewarded: when the reward is earned, on the SDK's clock; else -1
  // The user's close; calls after the first do nothing.
  std::function<void()> close;
};

// Where the ads appear: the host draws them and hands the user's close back.
// Banner calls come from the thread that shows, hides or destroys the view;
// full-screen calls from wherever the reports run (the host's delivery), except
// Dismiss after a close, which comes from the closing thread.
class AdScreen {
 public:
  virtual ~AdScreen() = default;
  // A banner view became visible at the bottom (width and height in pixels).
  virtual void ShowBanner(std::uint64_t viewId, const std::string& unitId, float width,
                          float height) = 0;
  virtual void HideBanner(std::uint64_t viewId) = 0;
  // A full-screen ad opens; it stays up until its close runs or Dismiss.
  virtual void Present(const ShownAd& ad) = 0;
  virtual void Dismiss(std::uint64_t id) = 0;
};

struct Settings {
  // Chance that a load fills, for every unit unless the unit has its own.
  double fill = 1.0;
  std::map<std::string, double> unitFill;
  // Seconds from a request to its report.
  double latency = 1.0;
  // Per-unit latency of loads, where a unit needs its own.
  std::map<std::string, double> unitLatency;
  // Error text of a load that does not fill.
  std::string failure = "No fill.";
  // Without a screen nobody can close a full-screen ad: it closes by itself
  // after this many seconds up. With one it stays until the user closes it.
  double showDuration = 5.0;
  // Seconds a rewarded ad has to stay up, from its opening, to earn the reward.
  double rewardCountdown = 5.0;
  std::shared_ptr<AdScreen> screen;
  // Banner height in pixels for the adaptive size; width is the screen width.
  int screenWidth = 1080;
  int screenHeight = 1920;
  std::uint64_t seed = 1;
  // Deterministic mode: the worker does not wait out the latency itself; each
  // report is handed to reserve(dueTime) (called on the requesting thread, with
  // dueTime = clock() + latency), whose result runs it when it is due.
  bool deterministic = false;
  std::function<double()> clock;
  std::function<Deliver(double dueTime)> reserve;
  // With deterministic: no worker thread at all; each reservation is handed
  // its report at once on the requesting thread (for a process that forks).
  bool inlineReports = false;
  // As some real SDKs do: every report runs on the worker thread as it falls
  // due on the SDK's own clock, never handed to the host (clock and reserve are
  // not used), and an ad's handlers are raised even once the ad is destroyed
  // or dropped (a report already on its way). The host's handlers must look
  // after themselves.
  bool workerCallbacks = false;
};

struct RequestConfiguration {
  std::vector<std::string> testDeviceIds;
};

struct InitializationStatus {
  bool ready = true;
};

struct AdRequest {};

struct AdError {
  std::string message;
};

struct Reward {
  std::string type = "coins";
  double amount = 1;
};

enum class AdPosition { Top, Bottom };

struct AdSize {
  int width = 0;  // device-independent units; -1 for full width
  int height = 0;
  bool adaptive = false;
  static AdSize GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int width);
  static constexpr int kFullWidth = -1;
};

class MobileAds;

namespace detail {
struct AdState;
}

// Shared by the three ad kinds: an ad's event subscriptions.
class AdBase {
 public:
  AdBase(const AdBase&) = delete;
  AdBase& operator=(const AdBase&) = delete;
  virtual ~AdBase();

  void OnAdLoaded(std::function<void()> h);
  void OnAdFailedToLoad(std::function<void(const std::optional<AdError>&)> h);
  void OnAdOpening(std::function<void()> h);
  void OnAdClosed(std::function<void()> h);
  void OnAdDidRecordImpression(std::function<void()> h);
  void OnAdFailedToShow(std::function<void(const AdError&)> h);

  const std::string& unitId() const;
  bool destroyed() const;

 protected:
  AdBase(MobileAds& sdk, std::string unitId, std::string kind);
  void StartLoad();
  void StartShow(bool rewarded);
  void MarkDestroyed();
  // What a report holds to keep the ad's handlers alive (workerCallbacks), else null.
  std::shared_ptr<detail::AdState> Kept() const;
  std::shared_ptr<detail::AdState> state_;
  MobileAds& sdk_;
};

class BannerView : public AdBase {
 public:
  BannerView(MobileAds& sdk, std::string unitId, AdSize size, AdPosition position);
  ~BannerView() override;
  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void Destroy();
  float GetWidthInPixels() const;
  float GetHeightInPixels() const;
  bool visible() const;
  AdPosition position() const { return position_; }

 private:
  AdSize size_;
  AdPosition position_;
  bool visible_ = false;
  std::uint64_t viewId_;
};

class InterstitialAd : public AdBase {
 public:
  InterstitialAd(MobileAds& sdk, std::string unitId);
  void LoadAd(const AdRequest& request);
  // Shows a loaded ad: opening (it covers the screen) and impression with the
  // next report; closed once the user closes it. Still loading: it opens when
  // its load fills. Neither: failed-to-show.
  void Show();
  void Destroy();
};

class RewardedAd : public AdBase {
 public:
  RewardedAd(MobileAds& sdk, std::string unitId);
  void LoadAd(const AdRequest& request);
  void OnUserEarnedReward(std::function<void(const Reward&)> h);
  // Shows a loaded ad (or one still loading, once it fills): opening and
  // impression; reward earned when it has been up for the reward countdown;
  // closed once the user closes it.
  void Show();
  void Destroy();
};

// The SDK instance: configuration, initialisation, the worker and the fill draw.
class MobileAds {
 public:
  explicit MobileAds(Settings settings);
  ~MobileAds();
  MobileAds(const MobileAds&) = delete;
  MobileAds& operator=(const MobileAds&) = delete;

  void SetRequestConfiguration(RequestConfiguration configuration);
  RequestConfiguration requestConfiguration();
  void Initialize(std::function<void(const InitializationStatus&)> completion);

  const Settings& settings() const { return settings_; }
  // Counts of SDK calls, for checks.
  int destroyCount();
  int showCount();
  // Whether reports are raised by a worker thread of the SDK's own.
  bool hasWorker() const { return worker_.joinable(); }

 private:
  friend class AdBase;
  friend class BannerView;
  friend class InterstitialAd;
  friend class RewardedAd;
  // The SDK's clock (the host's when given); ids for views and shows.
  double Now() const;
  std::uint64_t NextId();
  // Puts a loaded full-screen ad up: opening and impression with the next
  // report, then the reward countdown and (without a screen) the close.
  void Open(const std::weak_ptr<detail::AdState>& ad, bool rewarded);
  // The user's close of a shown full-screen ad.
  void CloseShown(const std::weak_ptr<detail::AdState>& ad, std::uint64_t showId);
  struct Job {
    std::chrono::steady_clock::time_point at;
    Deliver deliver;
    std::function<void()> report;
  };
  // Reports `report` after the latency, on the worker (or through reserve).
  void Report(std::function<void()> report, double delay);
  void Enqueue(Job job);
  bool DrawFill(const std::string& unitId);
  void CountDestroy();
  void CountShow();
  void Run();
  bool Inline() const;

  Settings settings_;
  std::mt19937_64 random_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Job> jobs_;
  bool stop_ = false;
  RequestConfiguration configuration_;
  // Cleared on destruction, so that a close the screen still holds does nothing.
  std::shared_ptr<MobileAds*> self_ = std::make_shared<MobileAds*>(this);
  int destroys_ = 0;
  int shows_ = 0;
  std::uint64_t ids_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::thread worker_;
};

}  // namespace sdk::ads
