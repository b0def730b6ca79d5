/*
 * Draws the UI of the live scenes and routes presses to its buttons. CollectUI flattens the
 * canvases into one list of placed objects in draw order; Draw walks it forwards, while ButtonAt
 * walks it backwards so that the topmost button wins. In OnInput the keyboard focus is handled
 * first, because a key or pad press is turned into a pointer press that the rest of the method
 * then treats as a click. The lists hold plain object pointers and are collected anew before each
 * use, and only their storage is kept between frames.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <functional>

#include "engine/Engine.h"
#include "engine/render/Fonts.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"

namespace engine {

namespace {

// Whether a comes before b in a depth-first walk of the live scenes (scenes in
// order, then roots, then children in order).
bool WalksBefore(const GameObject* a, const GameObject* b, const World& world) {
  // A sort needs an object not to come before itself.
  if (a == b) return false;
  auto depth = [](const GameObject* o) {
    int d = 0;
    for (; o->parent(); o = o->parent()) ++d;
    return d;
  };
  // Lifts the deeper object to the other's level; at most one of the two loops runs. With depths 1
  // and 3, b climbs two steps.
  const int depthA = depth(a), depthB = depth(b);
  for (int d = depthA; d > depthB; --d) a = a->parent();
  for (int d = depthB; d > depthA; --d) b = b->parent();
  // One lies below the other: the ancestor comes first.
  if (a == b) return depthA < depthB;
  // Both are at the same depth now, so they climb in step until they are siblings, or roots, whose
  // parents are both null.
  while (a->parent() != b->parent()) {
    a = a->parent();
    b = b->parent();
  }
  // Roots of different scenes also share the null parent, so the order of the scenes decides
  // first.
  if (a->scene() != b->scene()) {
    for (const auto& s : world.scenes()) {
      if (s.get() == a->scene()) return true;
      if (s.get() == b->scene()) return false;
    }
    return false;
  }
  const auto& siblings = a->parent() ? a->parent()->children() : a->scene()->roots();
  for (const GameObject* o : siblings) {
    if (o == a) return true;
    if (o == b) return false;
  }
  return false;
}

// Appends obj's children to a canvas tree, depth first; a nested canvas starts
// a tree of its own.
void WalkTree(const GameObject& obj, const UIPlacement& parent, int sortingOrder,
              std::vector<UINode>& out) {
  for (GameObject* child : obj.children()) {
    // Skips the child's whole subtree, not just the child. A nested canvas is found by the callers
    // themselves and would otherwise be listed twice.
    if (!child->activeInHierarchy() || child->GetComponent<Canvas>()) continue;
    UIPlacement place = parent;
    // A child without a RectTransform passes its parent's placement on to its own children.
    if (const auto* rt = child->GetComponent<RectTransform>()) place = rt->Place(parent);
    // Added before its children, so they are drawn over it.
    out.push_back({child, place, sortingOrder});
    WalkTree(*child, place, sortingOrder, out);
  }
}

Vec2 ViewSize(Engine& engine) {
  return {static_cast<float>(engine.input().screenWidth()),
          static_cast<float>(engine.input().screenHeight())};
}

}  // namespace

void CollectUI(const World& world, Vec2 viewSize, std::vector<UINode>& out,
               std::vector<Canvas*>& canvases) {
  out.clear();
  // Only the canvases' trees are walked, not the whole world.
  world.FindObjectsOfType(canvases);
  // When an object carries several canvases, only the one GetComponent returns counts; otherwise
  // its tree would be listed once for each.
  std::erase_if(canvases, [](Canvas* c) {
    const GameObject* o = c->gameObject();
    return !o->scene()->isLoaded() || o->GetComponent<Canvas>() != c;
  });
  // Sorting order, then the order of a depth-first walk.
  std::sort(canvases.begin(), canvases.end(), [&](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    // std::sort promises no order among equals, so without this tie-break canvases of equal order
    // could swap places.
    return WalksBefore(a->gameObject(), b->gameObject(), world);
  });
  for (Canvas* c : canvases) {
    const UIPlacement place = CanvasPlacement(*c, viewSize);
    // WalkTree adds only descendants, so the canvas's own object goes in first and lies beneath
    // them.
    out.push_back({c->gameObject(), place, c->sortingOrder});
    WalkTree(*c->gameObject(), place, c->sortingOrder, out);
  }
}

std::vector<UINode> CollectUI(const World& world, Vec2 viewSize) {
  std::vector<UINode> out;
  std::vector<Canvas*> canvases;
  CollectUI(world, viewSize, out, canvases);
  return out;
}

void PrepareTextsOf(const Scene& scene, Vec2 viewSize, Fonts& fonts) {
  std::vector<UINode> nodes;
  // Goes through the scene's flat object list, nested canvases included. No sorting is needed,
  // since nothing is drawn from the result.
  for (const auto& obj : scene.objects()) {
    const auto* canvas = obj->GetComponent<Canvas>();
    if (!canvas || !obj->activeInHierarchy()) continue;
    WalkTree(*obj, CanvasPlacement(*canvas, viewSize), canvas->sortingOrder, nodes);
  }
  std::vector<DrawList::Text> texts;
  for (const UINode& node : nodes)
    if (const auto* text = node.object->GetComponent<UIText>(); text && !text->text.empty()) {
      // The runs are thrown away; what counts is the work Layout makes the fonts do. Pixel sizes
      // follow the placement's scale, so viewSize should match that of the first frame.
      texts.clear();
      text->Layout(node.placement.rect, node.placement.scale.y, fonts, texts);
    }
}

UISystem::UISystem(Engine& engine) {
  // Captures nothing but the engine, which outlives the locator it holds.
  engine.SetClickLocator([&engine](const std::string& name, std::string& error) {
    return Locate(engine, name, error);
  });
}

void UISystem::UpdateFocus(Engine& engine) {
  Input& input = engine.input();
  // Read before the two lines below change it, because the steps depend on whether the mark was
  // already visible. If a pointer and keys are both used in one frame, the keys win.
  const bool wasShown = focusShown_;
  if (input.pointerDeviceUsed()) focusShown_ = false;
  if (input.keysUsed()) focusShown_ = true;
  const bool next = input.GetKeyDown(Key::Down) || input.GetKeyDown(Key::Tab) ||
                    input.GetPadButtonDown(PadButton::DpadDown);
  const bool previous = input.GetKeyDown(Key::Up) || input.GetPadButtonDown(PadButton::DpadUp);
  const bool press = input.GetKeyDown(Key::Return) || input.GetKeyDown(Key::Space) ||
                     input.GetPadButtonDown(PadButton::A);
  const bool cancel = input.GetPadButtonDown(PadButton::B);
  // Only a player on keys needs the focus kept up to date every frame.
  if (!focusShown_ && !next && !previous && !press && !cancel) return;
  // The focus has to see the current nodes before it steps or is pressed, as objects may have
  // come, gone or moved since the last call.
  CollectUI(engine.world(), ViewSize(engine), nodes_, canvases_);
  focus_.Update(nodes_);
  // While the mark was hidden, the first step only shows where the focus is.
  if (wasShown && next) focus_.Step(+1);
  if (wasShown && previous) focus_.Step(-1);
  // A press at the control's centre, exactly as a click there: the button
  // below takes it, and so does everything else that reads this frame's press.
  auto centreOf = [&](const GameObject* obj) {
    for (const UINode& node : nodes_)
      if (node.object == obj) return node.placement.rect.center();
    return Vec2{};
  };
  // Unlike a step, a press does not wait for the mark to have been visible: it goes to the focused
  // control at once.
  if (press && focus_.focused()) input.Press(centreOf(focus_.focused()));
  if (cancel)
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
      const Button* b = it->object->GetComponent<Button>();
      if (b && b->interactable && b->cancel) {
        input.Press(it->placement.rect.center());
        break;
      }
    }
}

void UISystem::OnInput(Engine& engine) {
  // Has to come before the pointer check, or a press made from a key would be missed here.
  UpdateFocus(engine);
  if (!engine.input().GetPointerDown()) return;
  // Collects again into the same lists, replacing what UpdateFocus left in them.
  GameObject* hit = ButtonAt(engine, engine.input().pointerPosition(), nodes_, canvases_);
  if (!hit) return;
  if (auto* button = hit->GetComponent<Button>()) button->Press();
}

GameObject* UISystem::ButtonAt(Engine& engine, Vec2 point) {
  std::vector<UINode> nodes;
  std::vector<Canvas*> canvases;
  return ButtonAt(engine, point, nodes, canvases);
}

GameObject* UISystem::ButtonAt(Engine& engine, Vec2 point, std::vector<UINode>& nodes,
                               std::vector<Canvas*>& canvases) {
  CollectUI(engine.world(), ViewSize(engine), nodes, canvases);
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    const Button* button = it->object->GetComponent<Button>();
    // Only interactable buttons stop the search. An image or a disabled button lying on top lets
    // the press through to a button beneath it.
    if (button && button->interactable && it->placement.rect.Contains(point)) return it->object;
  }
  return nullptr;
}

void UISystem::OnRender(Engine& engine) {
  auto* render = engine.FindSystem<RenderSystem>();
  // Without a render system there is nothing to draw into.
  if (!render) return;
  Draw(engine, render->drawList(), render->fonts(), scratch_);
  // The object may have been switched off since the focus was updated during input, so it is
  // checked again, and its placement is worked out anew rather than taken from nodes_.
  if (const GameObject* focused = focus_.focused();
      focusShown_ && focused && focused->activeInHierarchy()) {
    // Above the focused control's canvas, below any canvas on top of it.
    const UIPlacement place = ResolveUIPlacement(*focused, ViewSize(engine));
    KeyboardFocus::AddMark(place.rect, place.scale.y, kLayer, focus_.sortingOrder(),
                           render->drawList());
  }
}

void UISystem::Draw(Engine& engine, DrawList& drawList, Fonts& fonts) {
  Scratch scratch;
  Draw(engine, drawList, fonts, scratch);
}

void UISystem::Draw(Engine& engine, DrawList& drawList, Fonts& fonts, Scratch& scratch) {
  auto& vertices = scratch.vertices;
  auto& indices = scratch.indices;
  auto& texts = scratch.texts;
  CollectUI(engine.world(), ViewSize(engine), scratch.nodes, scratch.canvases);
  for (const UINode& node : scratch.nodes) {
    // Image before text, so that an object with both shows its text over its image.
    if (const auto* image = node.object->GetComponent<UIImage>(); image && image->color().a > 0) {
      // FilledTriangles appends and counts its indices from the start of the list, so each image
      // needs empty lists to form a batch of its own.
      vertices.clear();
      indices.clear();
      image->FilledTriangles(node.placement.rect, vertices, indices);
      if (!indices.empty()) drawList.AddTriangles(kLayer, node.sortingOrder, vertices, indices);
    }
    if (const auto* text = node.object->GetComponent<UIText>(); text && !text->text.empty()) {
      texts.clear();
      text->Layout(node.placement.rect, node.placement.scale.y, fonts, texts);
      // The runs are moved out, which is fine because texts is cleared before its next use.
      for (auto& t : texts)
        drawList.AddText(kLayer, node.sortingOrder, t.topLeft, std::move(t.run));
    }
  }
}

std::optional<Vec2> UISystem::Locate(Engine& engine, const std::string& name, std::string& error) {
  const Vec2 view = ViewSize(engine);
  // Depth first over the live scenes, active objects only.
  std::function<GameObject*(GameObject&)> find = [&](GameObject& obj) -> GameObject* {
    if (!obj.activeInHierarchy()) return nullptr;
    // An object with the right name but neither component is passed over, and the search goes on
    // among its children.
    if (obj.name() == name && (obj.GetComponent<RectTransform>() || obj.GetComponent<Canvas>()))
      return &obj;
    for (GameObject* child : obj.children())
      if (GameObject* found = find(*child)) return found;
    return nullptr;
  };
  for (const auto& scene : engine.world().scenes()) {
    if (!scene->isLoaded()) continue;
    for (GameObject* root : scene->roots())
      if (GameObject* found = find(*root)) return ResolveUIPlacement(*found, view).rect.center();
  }
  // error is written only on failure; a found object leaves it as it was.
  error = "no active UI object named " + name;
  return std::nullopt;
}

}  // namespace engine
