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

struct Collector {
  Vec2 view;
  std::vector<std::vector<UINode>> trees;  // one per canvas, in hierarchy order

  // Walks obj's subtree; tree is the index of the canvas tree obj belongs to
  // (none for objects outside every canvas).
  void Walk(GameObject& obj, std::optional<std::size_t> tree, const UIPlacement& parent) {
    if (!obj.activeInHierarchy()) return;
    UIPlacement place = parent;
    if (const Canvas* canvas = obj.GetComponent<Canvas>()) {
      tree = trees.size();
      trees.emplace_back();
      place = CanvasPlacement(*canvas, view);
      trees.back().push_back({&obj, place, canvas->sortingOrder});
    } else if (tree) {
      if (const auto* rt = obj.GetComponent<RectTransform>()) place = rt->Place(parent);
      trees[*tree].push_back({&obj, place, trees[*tree].front().sortingOrder});
    }
    for (GameObject* child : obj.children()) Walk(*child, tree, place);
  }
};

Vec2 ViewSize(Engine& engine) {
  return {static_cast<float>(engine.input().screenWidth()),
          static_cast<float>(engine.input().screenHeight())};
}

}  // namespace

std::vector<UINode> CollectUI(const World& world, Vec2 viewSize) {
  Collector c{viewSize, {}};
  for (const auto& scene : world.scenes()) {
    if (!scene->isLoaded()) continue;
    for (GameObject* root : scene->roots()) c.Walk(*root, std::nullopt, {});
  }
  std::stable_sort(c.trees.begin(), c.trees.end(), [](const auto& a, const auto& b) {
    return a.front().sortingOrder < b.front().sortingOrder;
  });
  std::vector<UINode> out;
  for (auto& t : c.trees) out.insert(out.end(), t.begin(), t.end());
  return out;
}

UISystem::UISystem(Engine& engine) {
  // Captures nothing but the engine, which outlives the locator it holds.
  engine.SetClickLocator([&engine](const std::string& name, std::string& error) {
    return Locate(engine, name, error);
  });
}

void UISystem::OnInput(Engine& engine) {
  if (!engine.input().GetPointerDown()) return;
  GameObject* hit = ButtonAt(engine, engine.input().pointerPosition());
  if (!hit) return;
  if (auto* button = hit->GetComponent<Button>()) button->Press();
}

GameObject* UISystem::ButtonAt(Engine& engine, Vec2 point) {
  const std::vector<UINode> nodes = CollectUI(engine.world(), ViewSize(engine));
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    const Button* button = it->object->GetComponent<Button>();
    if (button && button->interactable && it->placement.rect.Contains(point)) return it->object;
  }
  return nullptr;
}

void UISystem::OnRender(Engine& engine) {
  auto* render = engine.FindSystem<RenderSystem>();
  if (!render) return;
  Draw(engine, render->drawList(), render->fonts());
}

void UISystem::Draw(Engine& engine, DrawList& drawList, Fonts& fonts) {
  std::vector<DrawVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<DrawList::Text> texts;
  for (const UINode& node : CollectUI(engine.world(), ViewSize(engine))) {
    if (const auto* image = node.object->GetComponent<UIImage>(); image && image->color().a > 0) {
      vertices.clear();
      indices.clear();
      image->FilledTriangles(node.placement.rect, vertices, indices);
      if (!indices.empty()) drawList.AddTriangles(kLayer, node.sortingOrder, vertices, indices);
    }
    if (const auto* text = node.object->GetComponent<UIText>(); text && !text->text.empty()) {
      texts.clear();
      text->Layout(node.placement.rect, node.placement.scale.y, fonts, texts);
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
  error = "no active UI object named " + name;
  return std::nullopt;
}

}  // namespace engine
