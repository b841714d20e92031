/*
 * Describes the ocean and caustics components to the reflection layer, so that scene files and
 * automation can reach them by string name. Fields bind data members directly, computed entries
 * hand out a value from a lambda, and operations call member functions; the setting helpers
 * register a getter and a setter together. The strings are the names outsiders use: changing one
 * breaks whatever refers to it, while renaming a C++ member only means updating its pointer here.
 */
#include "game/ocean/OceanTypes.h"

#include "game/ocean/CausticsImageEffect.h"
#include "game/ocean/Ocean.h"

namespace iw {

namespace {
// A setting read with no argument and written with one, under one operation name.
template <class T, class V>
void setting(TypeBuilder<T>& b, const std::string& name, V (T::*get)() const, void (T::*set)(V)) {
  // V is deduced from both pointers, so the getter's return type and the setter's parameter type
  // must be exactly the same. The two registrations share the name and differ in whether they take
  // an argument.
  b.op(name, get).op(name, set);
}
// Takes the accessors whose getter is not const. Constness alone decides between the overloads: a
// const getter fits only the one above, a non-const getter only this one, so a call is not
// ambiguous. G and V are separate here, so the getter may return another type than the setter
// accepts.
template <class T, class G, class V>
void setting(TypeBuilder<T>& b, const std::string& name, G (T::*get)() const, void (T::*set)(V)) {
  b.op(name, get).op(name, set);
}
}  // namespace

void registerOceanTypes() {
  // The builder gets a name because setting takes it by non-const reference, which a temporary
  // cannot bind to.
  auto o = TypeBuilder<Ocean>::component("Ocean");
  // A write through a field goes straight to the member and does not run the accessor of the
  // matching operation below. The computed lambdas return by value, so a caller gets a copy of an
  // offset or wave constant and cannot change the component through it; meshRenderer and
  // meshFilter give the plain pointer instead of their holder. DebugMode is registered as static
  // and so belongs to the class, not to one ocean.
  o.field("mat", &Ocean::mat)
      .field("sun", &Ocean::sun)
      .field("windAngle", &Ocean::windAngle)
      .field("waveAngles", &Ocean::waveAngles)
      .field("waveSpeeds", &Ocean::waveSpeeds)
      .field("waveScales", &Ocean::waveScales)
      .field("waveLengths", &Ocean::waveLengths)
      .field("waveExponents", &Ocean::waveExponents)
      .field("normalMapAngle0", &Ocean::normalMapAngle0)
      .field("normalMapAngle1", &Ocean::normalMapAngle1)
      .field("normalMapSpeed0", &Ocean::normalMapSpeed0)
      .field("normalMapSpeed1", &Ocean::normalMapSpeed1)
      .field("foamMapAngle", &Ocean::foamMapAngle)
      .field("foamMapSpeed", &Ocean::foamMapSpeed)
      .field("meshResolutionX", &Ocean::meshResolutionX)
      .field("meshResolutionY", &Ocean::meshResolutionY)
      .field("meshBoundsSize", &Ocean::meshBoundsSize)
      .field("mainCameraOnly", &Ocean::mainCameraOnly)
      .field("sceneCameraFixFarPlane", &Ocean::sceneCameraFixFarPlane)
      .field("sceneCameraFarPlane", &Ocean::sceneCameraFarPlane)
      .computed("waveOffsets", [](Ocean& x) { return x.waveOffsets; })
      .computed("waveDirection01", [](Ocean& x) { return x.waveDirection01; })
      .computed("waveDirection23", [](Ocean& x) { return x.waveDirection23; })
      .computed("waveConstants", [](Ocean& x) { return x.waveConstants; })
      .computed("waveDerivativeConstants", [](Ocean& x) { return x.waveDerivativeConstants; })
      .computed("normalMapOffset0", [](Ocean& x) { return x.normalMapOffset0; })
      .computed("normalMapOffset1", [](Ocean& x) { return x.normalMapOffset1; })
      .computed("foamMapOffset", [](Ocean& x) { return x.foamMapOffset; })
      .computed("meshRenderer", [](Ocean& x) { return x.meshRenderer.get(); })
      .computed("meshFilter", [](Ocean& x) { return x.meshFilter.get(); })
      .computed("position", [](Ocean& x) { return x.position; })
      .computed("scaleSum", [](Ocean& x) { return x.scaleSum; })
      .computed("farPlaneDuringRendering", [](Ocean& x) { return x.farPlaneDuringRendering; })
      .staticField("DebugMode", &Ocean::DebugMode);

  // The same expression appears twice because the accessors are overloaded: the first parameter of
  // setting accepts only the form without arguments, the second only the one-argument form
  // returning void. An accessor pair that breaks this pattern fails to compile here. The operation
  // is named OceanMaterial although the field is mat, so the two are looked up under different
  // names.
  setting(o, "OceanMaterial", &Ocean::OceanMaterial, &Ocean::OceanMaterial);
  setting(o, "SunLight", &Ocean::SunLight, &Ocean::SunLight);
  setting(o, "WindAngle", &Ocean::WindAngle, &Ocean::WindAngle);
  // The waves are numbered 0 to 3 with an operation for each, where the field list has the single
  // entry waveAngles. The same holds for speeds, scales and lengths, so another wave would need a
  // line in each group.
  setting(o, "WaveAngle0", &Ocean::WaveAngle0, &Ocean::WaveAngle0);
  setting(o, "WaveAngle1", &Ocean::WaveAngle1, &Ocean::WaveAngle1);
  setting(o, "WaveAngle2", &Ocean::WaveAngle2, &Ocean::WaveAngle2);
  setting(o, "WaveAngle3", &Ocean::WaveAngle3, &Ocean::WaveAngle3);
  setting(o, "WaveSpeed0", &Ocean::WaveSpeed0, &Ocean::WaveSpeed0);
  setting(o, "WaveSpeed1", &Ocean::WaveSpeed1, &Ocean::WaveSpeed1);
  setting(o, "WaveSpeed2", &Ocean::WaveSpeed2, &Ocean::WaveSpeed2);
  setting(o, "WaveSpeed3", &Ocean::WaveSpeed3, &Ocean::WaveSpeed3);
  setting(o, "WaveScale0", &Ocean::WaveScale0, &Ocean::WaveScale0);
  setting(o, "WaveScale1", &Ocean::WaveScale1, &Ocean::WaveScale1);
  setting(o, "WaveScale2", &Ocean::WaveScale2, &Ocean::WaveScale2);
  setting(o, "WaveScale3", &Ocean::WaveScale3, &Ocean::WaveScale3);
  setting(o, "WaveLength0", &Ocean::WaveLength0, &Ocean::WaveLength0);
  setting(o, "WaveLength1", &Ocean::WaveLength1, &Ocean::WaveLength1);
  setting(o, "WaveLength2", &Ocean::WaveLength2, &Ocean::WaveLength2);
  setting(o, "WaveLength3", &Ocean::WaveLength3, &Ocean::WaveLength3);
  // These go with no field of the same name: the field list has waveExponents, and there is no
  // WaveSharpness entry in it.
  setting(o, "WaveSharpness0", &Ocean::WaveSharpness0, &Ocean::WaveSharpness0);
  setting(o, "WaveSharpness1", &Ocean::WaveSharpness1, &Ocean::WaveSharpness1);
  setting(o, "WaveSharpness2", &Ocean::WaveSharpness2, &Ocean::WaveSharpness2);
  setting(o, "WaveSharpness3", &Ocean::WaveSharpness3, &Ocean::WaveSharpness3);
  setting(o, "NormalMapAngle0", &Ocean::NormalMapAngle0, &Ocean::NormalMapAngle0);
  setting(o, "NormalMapAngle1", &Ocean::NormalMapAngle1, &Ocean::NormalMapAngle1);
  setting(o, "NormalMapSpeed0", &Ocean::NormalMapSpeed0, &Ocean::NormalMapSpeed0);
  setting(o, "NormalMapSpeed1", &Ocean::NormalMapSpeed1, &Ocean::NormalMapSpeed1);
  setting(o, "FoamMapAngle", &Ocean::FoamMapAngle, &Ocean::FoamMapAngle);
  setting(o, "FoamMapSpeed", &Ocean::FoamMapSpeed, &Ocean::FoamMapSpeed);
  // The mesh operations carry a ScreenSpace prefix that their fields lack: the field is
  // meshResolutionX, the operation ScreenSpaceMeshResolutionX. Capitalising a field name is
  // therefore not enough to find its operation.
  setting(o, "ScreenSpaceMeshResolutionX", &Ocean::ScreenSpaceMeshResolutionX, &Ocean::ScreenSpaceMeshResolutionX);
  setting(o, "ScreenSpaceMeshResolutionY", &Ocean::ScreenSpaceMeshResolutionY, &Ocean::ScreenSpaceMeshResolutionY);
  setting(o, "ScreenSpaceMeshBoundsSize", &Ocean::ScreenSpaceMeshBoundsSize, &Ocean::ScreenSpaceMeshBoundsSize);
  setting(o, "MainCameraOnly", &Ocean::MainCameraOnly, &Ocean::MainCameraOnly);
  setting(o, "SceneCameraFixFarPlane", &Ocean::SceneCameraFixFarPlane, &Ocean::SceneCameraFixFarPlane);
  setting(o, "SceneCameraFarPlane", &Ocean::SceneCameraFarPlane, &Ocean::SceneCameraFarPlane);
  // These are registered once each, directly through op, since they are not getter and setter
  // pairs.
  o.op("UpdateParams", &Ocean::UpdateParams)
      .op("SendParamsToShader", &Ocean::SendParamsToShader)
      .op("CreateQuadMesh", &Ocean::CreateQuadMesh)
      .op("GetHeightAt", &Ocean::GetHeightAt);

  // One field and no settings, so the temporary builder is enough.
  TypeBuilder<OceanCamera>::component("OceanCamera").field("cam", &OceanCamera::cam);

  auto c = TypeBuilder<CausticsImageEffect>::component("CausticsImageEffect");
  // minQuality is declared in the base ImageEffect, so its address is a pointer to a member of
  // ImageEffect, even if spelled through the derived class. The cast turns it into a member of
  // CausticsImageEffect, the type being described. It also pins the type: it compiles only while
  // minQuality is an int32_t.
  c.field("mat", &CausticsImageEffect::mat)
      .field("sun", &CausticsImageEffect::sun)
      .field("patternAngle0", &CausticsImageEffect::patternAngle0)
      .field("patternAngle1", &CausticsImageEffect::patternAngle1)
      .field("patternSpeed0", &CausticsImageEffect::patternSpeed0)
      .field("patternSpeed1", &CausticsImageEffect::patternSpeed1)
      .field("minQuality", static_cast<int32_t CausticsImageEffect::*>(&ImageEffect::minQuality))
      .computed("patternOffset0", [](CausticsImageEffect& x) { return x.patternOffset0; })
      .computed("patternOffset1", [](CausticsImageEffect& x) { return x.patternOffset1; })
      .computed("cam", [](CausticsImageEffect& x) { return x.cam.get(); });
  setting(c, "CausticsMaterial", &CausticsImageEffect::CausticsMaterial, &CausticsImageEffect::CausticsMaterial);
  setting(c, "SunLight", &CausticsImageEffect::SunLight, &CausticsImageEffect::SunLight);
  // Angle and speed of both patterns can be set, while patternOffset0 and patternOffset1 are
  // exposed only as computed values.
  setting(c, "PatternAngle0", &CausticsImageEffect::PatternAngle0, &CausticsImageEffect::PatternAngle0);
  setting(c, "PatternAngle1", &CausticsImageEffect::PatternAngle1, &CausticsImageEffect::PatternAngle1);
  setting(c, "PatternSpeed0", &CausticsImageEffect::PatternSpeed0, &CausticsImageEffect::PatternSpeed0);
  setting(c, "PatternSpeed1", &CausticsImageEffect::PatternSpeed1, &CausticsImageEffect::PatternSpeed1);
  c.op("UpdateParams", &CausticsImageEffect::UpdateParams).op("SendParamsToShader", &CausticsImageEffect::SendParamsToShader);
}

}  // namespace iw
