/*
 * Turns pointer and wheel input into a camera orbiting a target. Init takes the starting angles
 * and rotation from where the camera stands and makes a target if there is none. Each lateUpdate
 * then changes the wanted angles and distance, eases towards them, and places the camera backwards
 * from the target along its rotation. The rotation must therefore be settled before the position.
 */
#include "game/frontend/CameraRotate.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Entity.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace iw {

namespace {
// Normalised linear blend along the shorter way round.
quat blend(const quat& a, const quat& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // A quaternion and its negative are the same rotation; flipping one when the dot product is
  // negative keeps the blend off the long way round.
  quat to = glm::dot(a, b) < 0 ? -b : b;
  quat r(a.w + (to.w - a.w) * t, a.x + (to.x - a.x) * t, a.y + (to.y - a.y) * t, a.z + (to.z - a.z) * t);
  return glm::normalize(r);
}

bool primaryHeld() { return Input::getMouseButton(MouseButton::Left) || Input::anyTouchActive(); }

// Pointer movement as the mouse axes report it; a finger that the platform did not mirror to
// the mouse moves the camera the same way.
vec2 pointerMovement() {
  vec2 m(Input::getAxis("Mouse X"), Input::getAxis("Mouse Y"));
  // Used only when the mouse reports neither movement nor a held button, so a finger mirrored to
  // the mouse is not counted twice.
  if (m == vec2(0) && !Input::getMouseButton(MouseButton::Left) && Input::touchCount() > 0)
    m = Input::touch(0).delta * 0.1f;
  return m;
}
}  // namespace

float CameraRotate::ClampAngle(float angle, float min, float max) {
  // Takes off at most one turn before limiting: with limits of -80 and 80, 370 becomes 10, not 80.
  if (angle < -360) angle += 360;
  if (angle > 360) angle -= 360;
  return std::clamp(angle, min, max);
}

void CameraRotate::start() {
  started_ = true;
  Init();
}

void CameraRotate::onEnable() {
  // The first enable comes before start, which runs the set-up itself.
  if (started_) Init();
}

void CameraRotate::Init() {
  Entity& cam = entity();
  if (!targetObject) {
    Entity* t = world().createEntity("Cam Target");
    // Straight ahead at averageDistance, so with the same rotation and no offset the orbit formula
    // gives back the camera's present position.
    t->setPosition(cam.position() + cam.forward() * averageDistance);
    targetObject = t;
  }
  currentDistance = desiredDistance = averageDistance;
  position = cam.position();
  rotation = currentRotation = desiredRotation = cam.rotation();
  xDeg = angleBetween(kRight, cam.right());
  yDeg = angleBetween(kUp, cam.up());
}

void CameraRotate::applyRotation(float t) {
  yDeg = ClampAngle(yDeg, float(yMinLimit), float(yMaxLimit));
  desiredRotation = quatFromEuler(vec3(yDeg, xDeg, 0));
  currentRotation = entity().rotation();
  rotation = blend(currentRotation, desiredRotation, t);
  entity().setRotation(rotation);
}

void CameraRotate::lateUpdate() {
  const float s = kStep;
  if (Input::getMouseButton(MouseButton::Middle) && Input::getKey("Left Alt") && Input::getKey("Left Ctrl")) {
    // Scaling by the distance makes zoom finer close up: at distance 5 and zoomSpeed 40, an axis
    // value of 1 moves it 0.02 * 40 * 0.125 * 5 = 0.5.
    desiredDistance -= Input::getAxis("Mouse Y") * s * float(zoomSpeed) * 0.125f * std::fabs(desiredDistance);
  } else if (primaryHeld()) {
    const vec2 m = pointerMovement();
    xDeg += m.x * xSpeed * s;
    yDeg -= m.y * ySpeed * s;
    applyRotation(s * zoomDampening);
    idleTimer = 0;
    idleSmooth = 0;
  } else {
    idleTimer += s;
    // rotateOnOff is both the idle delay in seconds and the switch: zero or less turns the
    // self-rotation off. At 1 it takes about 50 frames of kStep.
    if (idleTimer > rotateOnOff && rotateOnOff > 0) {
      // The first step adds only 0.02 * 0.005 = 0.0001 and later ones grow with the value. At full
      // strength, xSpeed 200 turns the camera 0.2 degrees a frame.
      idleSmooth = std::clamp(idleSmooth + (idleSmooth + s) * 0.005f, 0.0f, 1.0f);
      xDeg += xSpeed * 0.001f * idleSmooth;
    }
    // Twice the dragging rate: with zoomDampening 5, a fifth of the way each frame instead of a
    // tenth.
    applyRotation(2 * s * zoomDampening);
  }

  desiredDistance -= Input::getAxis("Mouse ScrollWheel") * s * float(zoomSpeed) * std::fabs(desiredDistance);
  // The wanted distance is limited before the easing, so currentDistance is never drawn towards a
  // point outside the range.
  desiredDistance = std::clamp(desiredDistance, minDistance, maxDistance);
  currentDistance += (desiredDistance - currentDistance) * std::clamp(s * zoomDampening, 0.0f, 1.0f);

  const vec3 target = targetObject ? targetObject->position() : vec3(0);
  // targetOffset is added after the rotation, so it stays in world axes and does not turn with the
  // camera.
  position = target - (rotation * kForward * currentDistance + targetOffset);
  entity().setPosition(position);
}

void CameraRotate::describe() {
  TypeBuilder<CameraRotate>::component("CameraRotate")
      .field("targetObject", &CameraRotate::targetObject)
      .field("targetOffset", &CameraRotate::targetOffset)
      .field("averageDistance", &CameraRotate::averageDistance)
      .field("maxDistance", &CameraRotate::maxDistance)
      .field("minDistance", &CameraRotate::minDistance)
      .field("xSpeed", &CameraRotate::xSpeed)
      .field("ySpeed", &CameraRotate::ySpeed)
      .field("yMinLimit", &CameraRotate::yMinLimit)
      .field("yMaxLimit", &CameraRotate::yMaxLimit)
      .field("zoomSpeed", &CameraRotate::zoomSpeed)
      .field("zoomDampening", &CameraRotate::zoomDampening)
      .field("rotateOnOff", &CameraRotate::rotateOnOff)
      .computed("xDeg", [](CameraRotate& c) { return c.xDeg; })
      .computed("yDeg", [](CameraRotate& c) { return c.yDeg; })
      .computed("currentDistance", [](CameraRotate& c) { return c.currentDistance; })
      .computed("desiredDistance", [](CameraRotate& c) { return c.desiredDistance; })
      .computed("idleTimer", [](CameraRotate& c) { return c.idleTimer; })
      .computed("idleSmooth", [](CameraRotate& c) { return c.idleSmooth; })
      .op("Init", &CameraRotate::Init);
}

}  // namespace iw
