#pragma once
// The floating health bar of a vessel. Its integer value is the vessel's health: writes are
// clamped to 0..maxValue and the bar and its value text refresh at once; death() shows the
// death effect 3 units above the bar's entity and removes that entity at the end of the frame.
// The bar itself is drawn above the entity, facing each perspective camera.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/render/RenderSystem.h"

namespace iw {

class Camera;
class Material;
class Mesh;

class HealthBar : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  // ---- template fields ----
  int32_t value = 100;
  int32_t maxValue = 100;
  // Cloned (inactive, at the scene's root) when the bar is created; shown by death().
  TemplateRef deathEffect;
  float offset = 3.0f;      // bar height above the entity, world units
  float width = 2.6f;       // proportions: the bar is `width` by 0.28, the digits 0.5 high
  float pixelWidth = 84;    // the bar's width on screen, pixels on a 720-pixel-high screen
  bool showValue = true;    // the number above the bar
  bool visible = true;      // false: kept, not drawn
  int32_t team = 0;         // 0 none, 1 the player's, 2 an enemy's: with team colours on, the fill says whose

  // ---- the interface the combat code uses ----
  int32_t GetValue() const { return value; }
  void SetValue(int32_t v);
  void death();

  // ---- state ----
  float fraction() const { return maxValue > 0 ? float(value) / float(maxValue) : 0.0f; }
  Color fillColor() const { return fillColor_; }
  // The text the bar shows (the value in decimal), refreshed with every write.
  const std::string& valueText() const { return text_; }
  bool dead() const { return dead_; }
  // The prepared death effect (inactive until death), or null when the template names none.
  Entity* deathEffectInstance() const { return effect_.get(); }
  // How many times the bar was refreshed (writes, creation).
  int refreshCount() const { return refreshes_; }

  // The world width that shows `pixelWidth` pixels of a 720-pixel-high screen (the same share on
  // any screen) at a view depth of `depth` in a perspective camera of vertical field of view
  // `fovDegrees`: the bar keeps one size on screen however near or far it is.
  static float worldWidthFor(float depth, float fovDegrees, float pixelWidth);

  // Green at full health through yellow to red.
  static Color colorFor(float fraction);

  // Team colours for the colour-blind-safe palette: a player's or an enemy's bar is filled with
  // its team's colour (its length and number still tell the health), not green-to-red. Set by
  // the game at level start; bars refresh on their next write.
  struct TeamColours {
    bool on = false;
    Color player{0.2f, 0.5f, 1.0f, 1};
    Color enemy{1.0f, 0.6f, 0.05f, 1};
  };
  static void setTeamColours(const TeamColours& c);
  static const TeamColours& teamColours();
  // The fill for a fraction of health on a bar of `team` under the current team colours.
  static Color fillFor(float fraction, int32_t team);
  // The HUD's opaque boxes (x, y, width, height as fractions of the screen, from the top-left):
  // a bar that would show under one is left out rather than peek from behind it. Set by the
  // game's HUD each frame; empty (the default) hides nothing.
  static void setScreenKeepOut(std::span<const vec4> boxes);
  static std::span<const vec4> screenKeepOut();
  // The bar and its number on screen (as the boxes above) when its anchor lands at viewport
  // point `vp` (x, y from the bottom-left, 0..1) of a view `aspect` wide per unit high.
  vec4 screenBox(vec2 vp, float aspect) const;
  bool hiddenByHud(vec2 vp, float aspect) const;

  // Grows by one each time a bar wakes: tells a watcher when to look for new vessels.
  static uint64_t wakeCount();

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  void refresh();
  void drawFor(Camera& cam);
  void ensureMaterials();

  Ref<Entity> effect_;
  bool effectShown_ = false;
  bool dead_ = false;
  std::string text_;
  Color fillColor_{0, 1, 0, 1};
  int refreshes_ = 0;
  RenderHook hook_;
  std::shared_ptr<Material> frameMat_, backMat_, fillMat_, textMat_;
};

}  // namespace iw
