#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "game/ads/admob/MainThreadHop.h"

namespace AdsPlugin::AdMobAds {

// The game's side of the SDK boundary for one ad slot: every handler the slot
// gives the SDK runs on the main thread, whatever thread the SDK raises it on,
// and only while the slot lives and the SDK ad it was given for is still the
// slot's (an SDK may report for an ad it was asked to destroy, or after the
// slot is gone). Everything but the hand-over runs on the main thread.
template <class Slot>
class SlotGuard {
 public:
  explicit SlotGuard(Slot& slot) : state_(std::make_shared<State>(State{&slot, 0})) {}
  ~SlotGuard() {
    state_->slot = nullptr;
    hop_.Close();
  }
  SlotGuard(const SlotGuard&) = delete;
  SlotGuard& operator=(const SlotGuard&) = delete;

  // The slot's SDK ad is destroyed or replaced: the handlers given for it are dropped.
  void NextAd() { ++state_->ad; }

  // handler(slot, args...) as an SDK handler taking args, for the current ad.
  template <class... Args, class F>
  std::function<void(const Args&...)> Handler(F handler) const {
    return [state = state_, ad = state_->ad, hop = hop_, handler](const Args&... args) {
      hop.Run([state, ad, handler, args...] {
        if (state->slot && state->ad == ad) handler(*state->slot, args...);
      });
    };
  }

 private:
  struct State {
    Slot* slot;
    std::uint64_t ad;  // which of the slot's SDK ads is current
  };
  std::shared_ptr<State> state_;
  MainThreadHop hop_;
};

}  // namespace AdsPlugin::AdMobAds
