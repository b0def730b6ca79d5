#pragma once

#include <optional>
#include <string_view>

#include "game/enums/EnumTable.h"

namespace AdsPlugin::AdMobAds {

// One "ad" trace line when tracing: what happened (init, initialized, load,
// loaded, failed, show, hide, destroy, opening, closed, impression,
// failed-to-show, reward), to which kind of ad (banner, interstitial,
// rewarded) and unit, and the slot's new status where the step changes it.
void TraceAd(std::string_view what, std::string_view kind = {}, std::string_view unit = {},
             std::string_view status = {});

// The same for a slot step that moves the slot from `from` to `to` (nothing
// when they are equal or there is no new status).
template <class Status>
void TraceAd(std::string_view what, std::string_view kind, std::string_view unit, Status from,
             std::optional<Status> to) {
  if (to && *to != from)
    TraceAd(what, kind, unit, Enums::Name(*to));
  else
    TraceAd(what, kind, unit);
}

}  // namespace AdsPlugin::AdMobAds
