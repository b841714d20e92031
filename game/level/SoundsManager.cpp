/*
 * Runs one music source and one effects source that outlive scene loads. Instance() finds or
 * builds the service and caches it, start() registers a scene's own copy or removes it when
 * another is running, and onDestroy() clears the cache. Volumes and clips reach the sources
 * through effects() and music(), which return null when a source is not set, so their callers then
 * do nothing.
 */
#include "game/level/SoundsManager.h"

#include "game/level/StoreKeys.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"

namespace iw {

SoundsManager* SoundsManager::Instance() {
  if (SoundsManager* s = _instance.get()) return s;
  World& w = World::current();
  if (auto* found = w.findComponent<SoundsManager>()) {
    // Later calls skip the search. Surviving scene loads is left to the found service's own
    // start().
    _instance = found;
    return found;
  }
  Entity* e = nullptr;
  // A LoadError leaves e null, and the code below then builds a bare service instead of passing
  // the error to the caller.
  try {
    auto t = w.loadTemplate("SoundsManager");
    e = w.instantiate(*t);
  } catch (const LoadError& err) {
    log::error("SoundsManager: {}; the game runs without music and effects", err.what());
  }
  SoundsManager* s = e ? e->getComponentInChildren<SoundsManager>(true) : nullptr;
  if (!s) {
    // A service without sources keeps every caller working, silently.
    if (e) log::error("SoundsManager: the \"SoundsManager\" template has no SoundsManager component");
    // A clone that lacks the component is kept as the host, so a new entity is made only when
    // there is no clone.
    if (!e) e = w.createEntity("SoundsManager");
    s = e->addComponent<SoundsManager>();
  }
  _instance = s;
  // At once, not only at start: a scene load may come before the clone's first frame.
  w.keepAcrossLoads(e);
  return s;
}

void SoundsManager::start() {
  // One service per run: a scene that carries its own copy (the main menu, visited again)
  // leaves the running one in charge instead of piling up services that all survive loads.
  if (SoundsManager* running = _instance.get(); running && running != this) {
    // Instance() may already have registered this very object before its first start(), hence the
    // comparison with this: only a different service makes this one a surplus copy.
    log::info("SoundsManager: a service is already running; the scene's copy is removed");
    world().destroy(&entity());
    return;
  }
  _instance = this;
  world().keepAcrossLoads(&entity());
}

void SoundsManager::onDestroy() {
  // A surplus copy is destroyed while the running service is still registered, so only the
  // registered object may clear the reference.
  if (_instance.get() == this) _instance.reset();
}

AudioSource* SoundsManager::effects() {
  if (AudioSource* s = SourceAudio_sounds.get()) return s;
  // The flag limits the warning to one per service, as this runs for each sound played.
  if (!warnedEffects_) log::warn("SoundsManager: no effects source set; effects are not played");
  warnedEffects_ = true;
  return nullptr;
}

AudioSource* SoundsManager::music() {
  if (AudioSource* s = SourceAudio_music.get()) return s;
  if (!warnedMusic_) log::warn("SoundsManager: no music source set; music is not played");
  warnedMusic_ = true;
  return nullptr;
}

void SoundsManager::Init() {
  // Read directly and not through progress(), so a world without a store gets both volumes at 1.0
  // and no memory store is installed.
  Store* store = world().store();
  Instance()->SoundsVolume(store ? store->getFloat(keys::SoundsVolume, 1.0f) : 1.0f);
  Instance()->MusicVolume(store ? store->getFloat(keys::MusicVolume, 1.0f) : 1.0f);
  playRandomTrack(MainMenuBGs);
}

void SoundsManager::SoundsVolume(float vol) {
  if (auto* s = effects()) s->volume = vol;
}

void SoundsManager::MusicVolume(float vol) {
  if (auto* s = music()) s->volume = vol;
}

void SoundsManager::playRandomTrack(const std::vector<AudioClipPtr>& list) {
  if (list.empty()) return;
  auto* m = music();
  if (!m) return;
  m->clip = list[size_t(Random::range(0, int32_t(list.size())))];
  m->play();
}

void SoundsManager::ToMainMenu() { playRandomTrack(MainMenuBGs); }
void SoundsManager::ToGamePlay() { playRandomTrack(InGameBGs); }

void SoundsManager::PlaySound(AudioClipPtr clip) {
  auto* s = effects();
  if (!s) return;
  // The clip stays set after playback, which is how StopNitroSound() knows what was started last.
  s->clip = std::move(clip);
  s->play();
}

void SoundsManager::PlayButtonSound() { PlaySound(ButtonClip); }
void SoundsManager::PlayNitroSound() { PlaySound(NITRO); }

void SoundsManager::StopNitroSound() {
  auto* s = effects();
  // Effects share one source, so the stop applies only while NITRO is still its clip. A button
  // sound that has replaced it plays on.
  if (s && s->clip == NITRO) s->stop();
}

void registerSoundTypes() {
  TypeBuilder<SoundsManager>::component("SoundsManager")
      .field("SourceAudio_sounds", &SoundsManager::SourceAudio_sounds)
      .field("SourceAudio_music", &SoundsManager::SourceAudio_music)
      .field("ButtonClip", &SoundsManager::ButtonClip)
      .field("NITRO", &SoundsManager::NITRO)
      .field("InGameBGs", &SoundsManager::InGameBGs)
      .field("MainMenuBGs", &SoundsManager::MainMenuBGs)
      .op("Init", &SoundsManager::Init)
      .op("SoundsVolume", &SoundsManager::SoundsVolume)
      .op("MusicVolume", &SoundsManager::MusicVolume)
      .op("ToMainMenu", &SoundsManager::ToMainMenu)
      .op("ToGamePlay", &SoundsManager::ToGamePlay)
      .op("PlaySound", &SoundsManager::PlaySound)
      .op("PlayButtonSound", &SoundsManager::PlayButtonSound)
      .op("PlayNitroSound", &SoundsManager::PlayNitroSound)
      .op("StopNitroSound", &SoundsManager::StopNitroSound);
}

}  // namespace iw
