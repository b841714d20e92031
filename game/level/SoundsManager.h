#pragma once
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

namespace iw {

// The game's one sound service: a music source and an effects source, shared by all scenes.
// It survives scene loads, so the menu's music keeps playing in the levels.
class SoundsManager : public Component {
 public:
  Ref<AudioSource> SourceAudio_sounds;
  Ref<AudioSource> SourceAudio_music;
  AudioClipPtr ButtonClip;
  AudioClipPtr NITRO;
  std::vector<AudioClipPtr> InGameBGs;
  std::vector<AudioClipPtr> MainMenuBGs;

  // The cached service, else the first one in the loaded scenes, else a clone of the
  // "SoundsManager" template.
  static SoundsManager* Instance();

  void Init();
  void SoundsVolume(float vol);
  void MusicVolume(float vol);
  void ToMainMenu();
  void ToGamePlay();
  void PlaySound(AudioClipPtr clip);
  void PlayButtonSound();
  void PlayNitroSound();
  void StopNitroSound();

  void start() override;
  void onDestroy() override;

 private:
  static inline Ref<SoundsManager> _instance;
  void playRandomTrack(const std::vector<AudioClipPtr>& list);
  AudioSource* effects();
  AudioSource* music();
  bool warnedEffects_ = false;
  bool warnedMusic_ = false;
};

// SoundsManager for scene and template files.
void registerSoundTypes();

}  // namespace iw
