#include "game/hud/HudTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "game/hud/AmbientEffects.h"
#include "game/hud/Animate_Crowd.h"
#include "game/hud/EnemyArrows.h"
#include "game/hud/HoldButton.h"
#include "game/hud/LookAtCamera.h"
#include "game/hud/MiniMapBehavior.h"
#include "game/hud/TargetLocator.h"
#include "game/hud/TouchControlsFade.h"
#include "game/hud/VehicleEngineSound.h"
#include "platform/render/RenderCodecs.h"

namespace iw {

void registerHudTypes() {
  static bool done = false;
  if (done) return;
  done = true;

  TypeBuilder<TargetLocator>::component("TargetLocator")
      .field("TargetTag", &TargetLocator::TargetTag)
      .field("OnActive", &TargetLocator::OnActive)
      .field("ShowHUD", &TargetLocator::ShowHUD)
      .field("ShowCrosshair", &TargetLocator::ShowCrosshair)
      .field("CrosshairTexture", &TargetLocator::CrosshairTexture)
      .field("TargetLockOnTexture", &TargetLocator::TargetLockOnTexture)
      .field("TargetLockedTexture", &TargetLocator::TargetLockedTexture)
      .field("DistanceLock", &TargetLocator::DistanceLock)
      .field("AimDirection", &TargetLocator::AimDirection)
      .field("Seeker", &TargetLocator::Seeker)
      .field("TimeToLock", &TargetLocator::TimeToLock)
      .field("AimPoint", &TargetLocator::AimPoint)
      .field("CurrentCamera", &TargetLocator::CurrentCamera)
      .field("crosshairPos", &TargetLocator::crosshairPos)
      .field("target", &TargetLocator::target)
      .staticField("instance", &TargetLocator::instance);

  TypeBuilder<EnemyArrows>::component("EnemyArrows")
      .field("TargetTag", &EnemyArrows::TargetTag)
      .field("Margin", &EnemyArrows::Margin)
      .field("MergeAngle", &EnemyArrows::MergeAngle)
      .field("ArrowColor", &EnemyArrows::ArrowColor)
      .field("KeepOut", &EnemyArrows::KeepOut)
      .computed("arrowCount", [](EnemyArrows& a) { return int32_t(a.arrows().size()); })
      .computed("firstLabel", [](EnemyArrows& a) { return a.arrows().empty() ? std::string() : EnemyArrows::label(a.arrows()[0]); });

  TypeBuilder<AimAhead>::component("AimAhead")
      .field("distance", &AimAhead::distance)
      .field("height", &AimAhead::height);

  TypeBuilder<LookAtCamera>::component("LookAtCamera").field("camera", &LookAtCamera::camera);
  TypeBuilder<BarLookAtCamera>::component("BarLookAtCamera").field("camera", &BarLookAtCamera::camera);
  TypeBuilder<TouchControlsFade>::component("TouchControlsFade")
      .field("desktopAlpha", &TouchControlsFade::desktopAlpha)
      .field("fadeSpeed", &TouchControlsFade::fadeSpeed);

  TypeBuilder<Animate_Crowd>::component("Animate_Crowd")
      .field("Rend", &Animate_Crowd::Rend)
      .field("TimeDiff", &Animate_Crowd::TimeDiff)
      .field("StartDelay", &Animate_Crowd::StartDelay)
      .field("step", &Animate_Crowd::step)
      .op("Anim", &Animate_Crowd::Anim);

  TypeBuilder<HoldButton>::component("HoldButton")
      .field("input", &HoldButton::input)
      .field("sensitivity", &HoldButton::sensitivity)
      .field("key", &HoldButton::key)
      .computed("pressing", [](HoldButton& b) { return b.isPressing(); })
      .computed("held", [](HoldButton& b) { return b.held(); })
      .op("OnPress", &HoldButton::OnPress);
  TypeBuilder<PointerHoldButton>::component("PointerHoldButton").base<HoldButton>();

  TypeBuilder<MiniMapBehavior>::component("MiniMapBehavior")
      .field("FollowTargetPosition", &MiniMapBehavior::FollowTargetPosition)
      .field("FollowTargetRotation", &MiniMapBehavior::FollowTargetRotation)
      .field("Target", &MiniMapBehavior::Target)
      .staticField("instance", &MiniMapBehavior::instance)
      .op("AssignTarget", &MiniMapBehavior::AssignTarget);

  TypeBuilder<MiniMapMarker>::component("MiniMapMarker")
      .field("HeadingOnly", &MiniMapMarker::HeadingOnly)
      .field("KeepOnMap", &MiniMapMarker::KeepOnMap)
      .field("EdgeInset", &MiniMapMarker::EdgeInset)
      .field("Role", &MiniMapMarker::Role)
      .computed("fillColour", [](MiniMapMarker& m) {
        // The colour the map shows (#rrggbb): the first part that is not the outline.
        std::vector<MeshRenderer*> parts;
        m.entity().getComponentsInChildren(parts, true);
        for (MeshRenderer* r : parts)
          if (r->entity().name != "Outline") {
            char hex[8];
            auto b = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
            std::snprintf(hex, sizeof hex, "#%02x%02x%02x", b(r->color.r), b(r->color.g), b(r->color.b));
            return std::string(hex);
          }
        return std::string();
      });

  TypeBuilder<MiniMapItem>::component("MiniMapItem")
      .field("IsPlayer", &MiniMapItem::IsPlayer)
      .field("FollowThisTranform", &MiniMapItem::FollowThisTranform)
      .field("Target", &MiniMapItem::Target)
      .field("RepresentativeTemplate", &MiniMapItem::RepresentativeTemplate)
      .field("FollowRotation", &MiniMapItem::FollowRotation)
      .field("FollowPosition", &MiniMapItem::FollowPosition)
      .field("RepresentativeInst", &MiniMapItem::RepresentativeInst);

  TypeBuilder<Floater>::component("Floater")
      .field("degreesPerSecond", &Floater::degreesPerSecond)
      .field("amplitude", &Floater::amplitude)
      .field("frequency", &Floater::frequency);

  TypeBuilder<WaterScroll>::component("WaterScroll")
      .field("scrollSpeed1", &WaterScroll::scrollSpeed1)
      .field("scrollSpeed2", &WaterScroll::scrollSpeed2)
      .field("WaterRenderer", &WaterScroll::WaterRenderer)
      .field("name1", &WaterScroll::name1)
      .field("name2", &WaterScroll::name2);

  TypeBuilder<Animationtexture>::component("Animationtexture")
      .field("Animationspeed", &Animationtexture::Animationspeed)
      .computed("uvOffset", [](Animationtexture& a) { return a.offset(); });

  TypeBuilder<GraphicExplosion>::component("GraphicExplosion")
      .field("loopduration", &GraphicExplosion::loopduration)
      .computed("ramptime", [](GraphicExplosion& g) { return g.rampTime(); })
      .computed("alphatime", [](GraphicExplosion& g) { return g.alphaTime(); });

  TypeBuilder<RotateFlareHolder>::component("RotateFlareHolder");

  TypeBuilder<light_control>::component("light_control")
      .field("Light", &light_control::Light)
      .computed("timeout", [](light_control& l) { return l.remaining(); });

  TypeBuilder<VehicleEngineSound>::component("VehicleEngineSound")
      .field("clip", &VehicleEngineSound::clip)
      .field("minDistance", &VehicleEngineSound::minDistance)
      .field("volume", &VehicleEngineSound::volume)
      .field("source", &VehicleEngineSound::source);
}

}  // namespace iw
