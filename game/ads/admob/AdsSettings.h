#pragma once

#include <filesystem>
#include <string>

#include "engine/Engine.h"
#include "sdk/ads/MobileAds.h"

namespace AdsPlugin::AdMobAds {

// The file in the data directory that sets how the SDK stand-in behaves:
//   {"fill": P or {"<unit id>": P, ...}, "latency": S, "failure": "text"}
// with every field optional, P from 0 to 1 and S seconds from 0 to 3600.
inline constexpr const char* kAdsFile = "ads.json";

// Applies the fields of an ads file's text to settings. False, with error
// saying what is wrong (the caller names the file), and settings untouched
// when the text is not a valid ads file.
bool ApplyAdsFile(const std::string& text, sdk::ads::Settings& settings, std::string& error);

// The engine settings "ads-fill" and "ads-latency" (from the command line),
// which win over the file. A value that is not a number in range is logged,
// naming the setting, and left out.
void ApplyAdsFlags(const engine::EngineConfig& config, sdk::ads::Settings& settings);

// This run's SDK behaviour: fill 1 in a window and 0 headless, latency 1 s;
// then ads.json in the data directory (a malformed file is logged, naming it,
// and the defaults stay); then the flags.
sdk::ads::Settings RunSettings(const engine::EngineConfig& config);

}  // namespace AdsPlugin::AdMobAds
