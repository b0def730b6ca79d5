#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/System.h"
#include "engine/math/Vector.h"
#include "engine/render/DrawList.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class Canvas;
class Engine;
class Fonts;
class GameObject;
class Scene;
class World;

// One object of a UI tree as drawn this frame.
struct UINode {
  GameObject* object = nullptr;
  UIPlacement placement;
  int sortingOrder = 0;  // of its canvas
};

// Every active object under an active canvas of the live scenes, in draw
// order: canvases by sorting order (hierarchy order among equals), and within
// a canvas depth first, parents before children. A canvas nested in another
// starts a tree of its own.
std::vector<UINode> CollectUI(const World& world, Vec2 viewSize);
// The same into out; canvases is scratch. Both keep their storage.
void CollectUI(const World& world, Vec2 viewSize, std::vector<UINode>& out,
               std::vector<Canvas*>& canvases);

// Lays out the texts of every active canvas of a scene that is not live yet,
// opening the fonts and reading the glyphs they use, so that the first frame
// that draws them (with the texts as the scene's file has them) finds them
// ready. Reads the scene and uses the fonts only: start-up runs it on a worker
// before the scene goes live, while the main thread opens the window's
// renderer.
void PrepareTextsOf(const Scene& scene, Vec2 viewSize, Fonts& fonts);

// The UI backend: buttons take presses right after input polling, and the UI
// of every active canvas goes into the render system's draw list (layer 1,
// the canvas's sorting order as the order). Layout is recomputed from the
// current transforms whenever it is needed, so a press sees this frame's rects.
class UISystem final : public System {
 public:
  explicit UISystem(Engine& engine);

  // The keyboard focus: moved by Up, Down, Tab and the d-pad's up and down,
  // pressed by Return, Space and A; its mark shows while the player uses keys
  // or a controller and hides at a mouse or touch press (so the first step
  // after one only shows the mark where the focus is).
  const KeyboardFocus& focus() const { return focus_; }
  bool focusShown() const { return focusShown_; }

  void OnInput(Engine& engine) override;
  void OnRender(Engine& engine) override;

  // Appends the UI of the live scenes to a draw list (what OnRender does with
  // the render system's list and fonts).
  static void Draw(Engine& engine, DrawList& drawList, Fonts& fonts);
  // Storage the drawing of a frame reuses, so that the next one allocates none.
  struct Scratch {
    std::vector<UINode> nodes;
    std::vector<Canvas*> canvases;
    std::vector<DrawVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<DrawList::Text> texts;
  };
  static void Draw(Engine& engine, DrawList& drawList, Fonts& fonts, Scratch& scratch);
  // The topmost active interactable button containing point, if any.
  static GameObject* ButtonAt(Engine& engine, Vec2 point);
  // The same in nodes and canvases (scratch lists, which keep their storage).
  static GameObject* ButtonAt(Engine& engine, Vec2 point, std::vector<UINode>& nodes,
                              std::vector<Canvas*>& canvases);
  // The screen centre of the first active UI object named name, depth first
  // over the live scenes; nothing, with error set, when there is none.
  static std::optional<Vec2> Locate(Engine& engine, const std::string& name, std::string& error);

  static constexpr int kLayer = 1;

 private:
  void UpdateFocus(Engine& engine);

  KeyboardFocus focus_;
  bool focusShown_ = false;
  std::vector<UINode> nodes_;  // scratch, kept for its storage
  std::vector<Canvas*> canvases_;
  Scratch scratch_;
};

}  // namespace engine
