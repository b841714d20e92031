#pragma once
// The UI as a world system. At the start of every frame (after input) it hit-tests the pointers
// against the widgets and delivers presses, releases, clicks, drags and wheel scrolls; after the
// renderer it lays out every canvas, paints the widgets, runs the GUI pass (Component::onGui,
// through Gui::...) and submits it all to GL. Headless it paints nothing, yet lays out,
// hit-tests and records what it would draw, so presses and expectations work the same.
//
// Add it after the InputSystem and after the RenderSystem.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/render/Texture.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Painter.h"
#include "platform/ui/PointerEvents.h"

namespace iw {
class Window;
}

namespace iw::ui {

class Canvas;
class RectTransform;
class Selectable;

class UiSystem : public WorldSystem {
 public:
  SystemPhase phase() const override { return SystemPhase::Gui; }
  // window null: headless.
  explicit UiSystem(World& world, Window* window = nullptr);
  ~UiSystem() override;

  void beginFrame() override;
  void render() override;
  bool drawsGui() const override { return true; }

  bool headless() const { return !painter_.gpu(); }
  // What was drawn in the last frame, widgets first (in draw order), then the GUI pass.
  // Recorded headless always; with a window only while recording is on.
  const std::vector<DrawRecord>& drawRecords() { return painter_.records(); }
  // Clear the screen with this colour before painting (a screen with no 3D camera behind it).
  void setBackground(std::optional<Color> c) { background_ = c; }

  // Lays out every canvas now (normally done each frame).
  void layoutNow() { layout(); }
  // The topmost widget entity under a GUI-pixel point that takes the pointer, or null (lays
  // out first).
  Entity* raycast(vec2 gui);

  // Keyboard and pad focus: the widget the arrow keys and the d-pad reached in the topmost
  // FocusGroup shown, and whether its highlight shows (only once a key or pad button was used;
  // the mouse or a finger hides it again).
  Selectable* focusedWidget() const;
  bool focusShown() const { return focusShown_; }

  // Reads what the window shows (bottom row first); empty headless. Call before the swap.
  iw::Image captureScreen() const;
  Painter& painter() { return painter_; }

  // The UI system of the current world, or null.
  static UiSystem* active();

  // The world's enabled canvases in enable order, kept by the canvases as they are enabled and
  // disabled; taken in from the world when the system is added.
  void track(Canvas* c, bool enabled);
  void addedToWorld() override;

 private:
  struct Node {
    Entity* entity;
    RectTransform* rt;
    vec4 clip;  // GUI pixels; width < 0: none
    float alpha;
    bool raycast;
    float scale;
  };
  struct PointerState {
    int64_t id = 0;
    Ref<Component> press;
    Ref<Component> drag;
    Ref<Component> hover;
    vec2 pressPosition{0};
    bool dragging = false;
    bool clickEligible = false;
    bool seen = false;
  };

  void layout();
  void walk(Entity& e, const RectTransform* parentRt, vec4 parentRect, const mat3& parentToScreen, float scale,
            vec4 clip, float alpha, bool interactable, bool raycast);
  void paint();
  void dispatchPointers();
  PointerState& pointerState(int64_t id);
  void hoverPointer(PointerState& s, Entity* hit);
  void pressPointer(PointerState& s, const PointerEvent& ev, Entity* hit);
  void dragPointer(PointerState& s, const PointerEvent& ev, float threshold);
  void finishPointer(PointerState& s, const PointerEvent& ev, bool released);
  const Node* hitNode(vec2 gui) const;
  void navigate();
  void setFocus(Selectable* s);
  void scrollIntoView(Selectable& s);
  void paintFocus(const Node& n);
  template <class T>
  T* handlerUp(Entity* from) const;

  World& world_;
  Window* window_;
  Painter painter_;
  std::optional<Color> background_;
  std::vector<Canvas*> enabledCanvases_;
  std::vector<Canvas*> canvases_;
  std::vector<Node> nodes_;
  std::vector<PointerState> pointers_;
  std::vector<detail::GuiRelease> releases_;
  // Navigation
  struct Candidate {
    Selectable* widget;
    vec4 rect;  // GUI pixels
  };
  std::vector<Candidate> candidates_;
  std::vector<std::string> firedHotkeys_;  // normalised key names that clicked a button this frame
  Ref<Entity> focusGroup_;
  int topGroup_ = -1;  // index in nodes_ of the last FocusGroup laid out, -1 for none
  Ref<Component> focus_;
  bool focusShown_ = false;
  vec4 focusRect_{0};  // where the focused widget was, for a successor when it goes
  bool focusRectKnown_ = false;
  bool stickHeld_[4] = {false, false, false, false};
};

}  // namespace iw::ui
