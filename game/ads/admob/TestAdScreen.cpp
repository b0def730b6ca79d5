/*
 * Builds placeholder ads out of UI objects under one canvas: strips for banners and covers for
 * full-screen ads. Two maps tie the SDK's ids to the top object of each ad, so hiding or
 * dismissing looks up the id and destroys that object. A press on an ad goes to a TestAdControl,
 * which consumes it and, on the close control, calls the SDK's close function. The canvas root is
 * made on first use and made again if it has been destroyed. After Detach, new banners and
 * presentations are ignored.
 */
#include "game/ads/admob/TestAdScreen.h"

#include <cmath>
#include <string_view>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"

namespace AdsPlugin::AdMobAds {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// Reference pixels of the ads' canvas (the game's own reference).
constexpr float kRefHeight = 1920;

const Color kBannerBack{0.97f, 0.97f, 0.98f, 1};
const Color kCover{0.07f, 0.08f, 0.12f, 1};
const Color kCard{0.93f, 0.94f, 0.97f, 1};
const Color kInk{0.13f, 0.14f, 0.2f, 1};
const Color kGrey{0.42f, 0.44f, 0.52f, 1};
const Color kBadge{1.0f, 0.62f, 0.11f, 1};
const Color kWhite{1, 1, 1, 1};

// Places an object by anchors: with equal anchors size is its full size, while on a stretched axis
// size is added to the parent's extent, so 0 fills it.
GameObject* UI(GameObject* parent, const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 size,
               Vec2 pos = {0, 0}, Vec2 pivot = {0.5f, 0.5f}) {
  GameObject* obj = engine::Engine::Get().world().CreateObject(name, parent);
  auto* rt = obj->AddComponent<engine::RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->sizeDelta = size;
  rt->anchoredPosition = pos;
  rt->pivot = pivot;
  return obj;
}

GameObject* Stretch(GameObject* parent, const char* name) {
  return UI(parent, name, {0, 0}, {1, 1}, {0, 0});
}

void Image(GameObject* obj, Color colour, engine::ShapeKind kind = engine::ShapeKind::Box) {
  auto* image = obj->AddComponent<engine::UIImage>();
  image->shape.kind = kind;
  image->SetColor(colour);
}

engine::UIText* Text(GameObject* obj, std::string text, float size, Color colour) {
  auto* t = obj->AddComponent<engine::UIText>();
  t->text = std::move(text);
  t->fontSize = size;
  // Keeps markup characters in a unit id from being read as formatting.
  t->richText = false;
  t->SetColor(colour);
  return t;
}

// A pressable area that keeps its presses: blocking, or closing as well. Only
// the close control takes the keyboard focus, and a controller's B presses it.
TestAdControl* Pressable(GameObject* obj, const char* operation) {
  auto* button = obj->AddComponent<engine::Button>();
  button->operation = operation;
  // Compares the text; comparing the two const char pointers would test addresses instead.
  const bool closes = std::string_view(operation) == "TestAdControl.Close";
  button->focusable = closes;
  button->cancel = closes;
  return obj->AddComponent<TestAdControl>();
}

// The "Ad" badge real ads carry, at the left of its parent.
void Badge(GameObject* parent, float height, Vec2 pos) {
  // Sizes follow the height: 80 gives a badge 128 wide with lettering of 49.6.
  GameObject* badge =
      UI(parent, "Badge", {0, 0.5f}, {0, 0.5f}, {height * 1.6f, height}, pos, {0, 0.5f});
  Image(badge, kBadge, engine::ShapeKind::RoundedBox);
  Text(Stretch(badge, "Label"), "Ad", height * 0.62f, kWhite);
}

std::string KindName(const std::string& kind) {
  if (kind == "rewarded") return "Rewarded";
  if (kind == "interstitial") return "Interstitial";
  return kind;
}

}  // namespace

// --- TestAdControl ------------------------------------------------------------

void TestAdControl::ListOperations(engine::OperationList& ops) {
  ops.Add("Block", [this] { Block(); });
  ops.Add("Close", [this] { Close(); });
}

void TestAdControl::Block() {
  engine::Engine::Get().input().ConsumePointerDown();
}

void TestAdControl::Close() {
  Block();
  // Moved out before the call, because closing can dismiss the ad this control belongs to, and a
  // second press must find nothing to call.
  auto close = std::move(onClose);
  onClose = nullptr;
  if (close) close();
}

std::string TestAdControl::CountdownText(double secondsLeft) {
  if (secondsLeft <= 0) return "Reward earned";
  // Rounds up, so 4.2 seconds left reads "5 s"; the tiny subtraction keeps a floating-point excess
  // such as 5.0000000001 from reading 6.
  return "Reward in " + std::to_string(static_cast<int>(std::ceil(secondsLeft - 1e-9))) + " s";
}

void TestAdControl::OnUpdate() {
  engine::UIText* text = countdown.get();
  // Controls without a countdown, such as banners and close buttons, stop here.
  if (!text || rewardAt < 0) return;
  text->text = CountdownText(rewardAt - engine::Engine::Get().RealTime());
}

// --- TestAdScreen -------------------------------------------------------------

TestAdScreen::~TestAdScreen() {
  Detach();
}

void TestAdScreen::Drop(engine::Handle<GameObject>& object) {
  // The object may already be gone, or the engine shut down; then only the handle is cleared.
  if (GameObject* obj = object.get(); obj && engine::Engine::TryGet())
    engine::Engine::Get().world().Destroy(obj);
  object = nullptr;
}

void TestAdScreen::Detach() {
  if (detached_) return;
  detached_ = true;
  // Only handles are dropped here; the ads sit under the root and leave the screen with it.
  banners_.clear();
  shown_.clear();
  GameObject* root = root_.get();
  root_ = nullptr;
  engine::Engine* eng = engine::Engine::TryGet();
  if (!root || !eng) return;
  // Off the screen at once; destroyed at the start of the next frame, since the
  // provider may go while the world is removing destroyed objects.
  root->SetActive(false);
  // The task holds a handle, not a pointer, since the root may be destroyed before the queue runs.
  eng->tasks().Post([handle = engine::Handle<GameObject>(root)] {
    if (GameObject* r = handle.get()) engine::Engine::Get().world().Destroy(r);
  });
}

GameObject* TestAdScreen::Root() {
  if (GameObject* root = root_.get()) return root;
  // A scene of their own: the ads stay up whatever the game does with its scenes.
  engine::World& world = engine::Engine::Get().world();
  // Reuses the scene when only the root object was lost.
  engine::Scene* scene = world.FindScene(kRootName);
  if (!scene) scene = world.CreateScene(kRootName);
  GameObject* root = scene->CreateObject(kRootName);
  auto* canvas = root->AddComponent<engine::Canvas>();
  canvas->sortingOrder = kSortingOrder;
  root_ = root;
  return root;
}

void TestAdScreen::ShowBanner(std::uint64_t viewId, const std::string& unitId, float,
                              float height) {
  if (detached_) return;
  // A repeated id replaces its strip; otherwise the old one would stay on screen with no map entry
  // to remove it by.
  HideBanner(viewId);
  // The SDK measures in screen pixels; the canvas lays out in reference pixels.
  const int screen = engine::Engine::Get().input().screenHeight();
  // For example, 150 pixels on a screen 2400 high become 150 * 1920 / 2400 = 120 units. A height
  // of zero or less counts as 1920, which avoids dividing by zero.
  const float h = height * kRefHeight / static_cast<float>(screen > 0 ? screen : kRefHeight);
  // Anchored across the whole bottom edge, which is why the width argument is not used.
  GameObject* strip = UI(Root(), "TestBanner", {0, 0}, {1, 0}, {0, h}, {0, 0}, {0.5f, 0});
  Image(strip, kBannerBack);
  Pressable(strip, "TestAdControl.Block");
  Image(UI(strip, "Edge", {0, 1}, {1, 1}, {0, 3}, {0, 0}, {0.5f, 1}), {0.75f, 0.77f, 0.82f, 1});
  Badge(strip, h * 0.42f, {h * 0.25f, 0});
  GameObject* label = Stretch(strip, "Label");
  Text(label, "Test Ad", h * 0.36f, kInk);
  GameObject* unit =
      UI(strip, "Unit", {1, 0}, {1, 0}, {600, h * 0.3f}, {-h * 0.2f, h * 0.06f}, {1, 0});
  Text(unit, unitId, h * 0.16f, kGrey)->alignment = engine::TextAnchor::BottomRight;
  banners_[viewId] = strip;
}

void TestAdScreen::HideBanner(std::uint64_t viewId) {
  auto it = banners_.find(viewId);
  if (it == banners_.end()) return;
  Drop(it->second);
  banners_.erase(it);
}

void TestAdScreen::Present(const sdk::ads::ShownAd& ad) {
  if (detached_) return;
  // Does nothing for a new id, and removes the earlier cover when the same ad is presented again.
  Dismiss(ad.id);
  GameObject* cover = Stretch(Root(), "TestAd");
  Image(cover, kCover);
  TestAdControl* control = Pressable(cover, "TestAdControl.Block");

  GameObject* card = UI(cover, "Card", {0.5f, 0.55f}, {0.5f, 0.55f}, {940, 1000});
  Image(card, kCard, engine::ShapeKind::RoundedBox);
  GameObject* badgeRow = UI(card, "Top", {0, 1}, {1, 1}, {0, 120}, {0, -40}, {0.5f, 1});
  Badge(badgeRow, 80, {50, 0});
  Text(UI(card, "Title", {0.5f, 0.6f}, {0.5f, 0.6f}, {860, 170}), "Test Ad", 150, kInk);
  Text(UI(card, "Kind", {0.5f, 0.42f}, {0.5f, 0.42f}, {860, 90}), KindName(ad.kind), 70, kGrey);
  Text(UI(card, "Unit", {0.5f, 0.12f}, {0.5f, 0.12f}, {860, 60}), ad.unitId, 30, kGrey);

  // A negative time means no reward, so no countdown is made. The text is filled in now and then
  // refreshed by the cover's control.
  if (ad.rewardAt >= 0) {
    GameObject* countdown = UI(cover, "Countdown", {0.5f, 0.17f}, {0.5f, 0.17f}, {1000, 110});
    control->countdown = Text(
        countdown, TestAdControl::CountdownText(ad.rewardAt - engine::Engine::Get().RealTime()), 70,
        kWhite);
    control->rewardAt = ad.rewardAt;
  }

  GameObject* close = UI(cover, kCloseName, {1, 1}, {1, 1}, {150, 150}, {-40, -40}, {1, 1});
  Image(close, {1, 1, 1, 0.92f}, engine::ShapeKind::Circle);
  // Set on the button's own control; the cover's control has no onClose and only blocks presses.
  Pressable(close, "TestAdControl.Close")->onClose = ad.close;
  Text(Stretch(close, "Label"), "\u00D7", 110, kInk);
  // The cover is enough to record, as the card, countdown and close button are its descendants.
  shown_[ad.id] = cover;
}

void TestAdScreen::Dismiss(std::uint64_t id) {
  auto it = shown_.find(id);
  if (it == shown_.end()) return;
  Drop(it->second);
  shown_.erase(it);
}

}  // namespace AdsPlugin::AdMobAds
