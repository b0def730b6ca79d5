/*
 * Gives the controllers one place to reach the child views and the effect objects; Initialize
 * fills the pointers, and those after a failed lookup stay null.
 */
#pragma once

#include "game/core/Element.h"

class BallView;
class BallDestroyView;
class CanvasView;
class CameraView;
class LevelView;
class PoolView;
class AudioView;
class CheckPointView;
class BlickView;

// The view composite and the two effect objects.
class ApplicationView : public View {
  ENGINE_COMPONENT(ApplicationView)
 public:
  BallView* ballView = nullptr;
  BallDestroyView* ballDestroyView = nullptr;
  CanvasView* canvasView = nullptr;
  CameraView* cameraView = nullptr;
  LevelView* levelView = nullptr;
  PoolView* poolView = nullptr;
  AudioView* audioView = nullptr;
  CheckPointView* checkPointView = nullptr;
  BlickView* blickView = nullptr;
  // Switched opposite to electricity by ApplicationController: on in level mode, off in infinity
  // mode.
  engine::Handle<engine::GameObject> LevelEnd;
  engine::Handle<engine::GameObject> electricity;

  void Initialize() override;
  bool complete() const { return complete_; }

 private:
  bool complete_ = false;
};
