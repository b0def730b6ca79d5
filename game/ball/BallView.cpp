#include "game/ball/BallView.h"

void BallView::Initialize() {}
void BallView::OnCollisionBegin(engine::GameObject& other) {
  Contact(other);
}
void BallView::OnTriggerBegin(engine::GameObject& other) {
  Contact(other);
}
void BallView::Contact(engine::GameObject&) {}
