/*
 * Writes one ad event to the engine's trace, or nothing without an engine or with tracing off;
 * empty arguments leave their field out, so "init" yields a line with only "what".
 */
#include "game/ads/admob/AdTrace.h"

#include <string>

#include "engine/Engine.h"

namespace AdsPlugin::AdMobAds {

void TraceAd(std::string_view what, std::string_view kind, std::string_view unit,
             std::string_view status) {
  engine::Engine* eng = engine::Engine::TryGet();
  if (!eng || !eng->trace().enabled()) return;
  engine::TraceFields fields = engine::TraceFields::object();
  fields["what"] = std::string(what);
  if (!kind.empty()) fields["kind"] = std::string(kind);
  if (!unit.empty()) fields["unit"] = std::string(unit);
  if (!status.empty()) fields["status"] = std::string(status);
  eng->TraceEvent("ad", fields);
}

}  // namespace AdsPlugin::AdMobAds
