#pragma once
// Every key of the saved progress store that the game's own code uses, spelled as stored.
#include <string>
#include <string_view>

namespace iw::keys {

// Levels, menu and free mode
inline constexpr const char* SelectedLevelIndex = "SelectedLevelIndex";
inline constexpr const char* SelectedPlayerCarIndex = "SelectedPlayerCarIndex";
inline constexpr const char* Currency = "Currency";
inline constexpr const char* UnlockedLevels = "UnlockedLevels";
inline constexpr const char* Seleced_Vehicle_cars = "Seleced_Vehicle_cars";
inline constexpr const char* SessionCurrency = "SessionCurrency";
inline constexpr const char* CalledByNext = "CalledByNext";
inline constexpr const char* SelectedTrackIndex = "SelectedTrackIndex";
inline constexpr const char* SelectedModeIndex = "SelectedModeIndex";
// A vehicle's ownership key is the showroom copy's name followed by this.
inline constexpr const char* Owned = "Owned";
inline std::string ownershipKey(std::string_view showroomName) { return std::string(showroomName) + Owned; }

// Settings and the sound service
inline constexpr const char* SoundsVolume = "SoundsVolume";
inline constexpr const char* MusicVolume = "MusicVolume";
inline constexpr const char* RecomendedTiltSenstivity = "RecomendedTiltSenstivity";
inline constexpr const char* SteerSenstivity = "SteerSenstivity";
// Comfort: 1 = calm sea (lower waves, less camera roll and shake); camera shake strength 0..1.
inline constexpr const char* CalmSea = "CalmSea";
// Accessibility: the colour-blind-safe HUD palette (1/0) and the text size (0 normal, 1 large).
inline constexpr const char* ColourBlindPalette = "ColourBlindPalette";
inline constexpr const char* TextSize = "TextSize";
inline constexpr const char* CameraShake = "CameraShake";
// The ram assist's hand on the wheel: 1 on, 0 off (unset: on).
inline constexpr const char* RamAssist = "RamAssist";
// Controls: the player's own key for each drive action (texts: key names), and auto-accelerate
// (1 on, 0 off; unset: on for a touch screen).
inline constexpr const char* KeyAccelerate = "KeyAccelerate";
inline constexpr const char* KeyReverse = "KeyReverse";
inline constexpr const char* KeyLeft = "KeyLeft";
inline constexpr const char* KeyRight = "KeyRight";
inline constexpr const char* KeyBoost = "KeyBoost";
// The player's own gamepad control for each drive action (texts: control names, "Right Trigger").
inline constexpr const char* PadAccelerate = "PadAccelerate";
inline constexpr const char* PadReverse = "PadReverse";
inline constexpr const char* PadLeft = "PadLeft";
inline constexpr const char* PadRight = "PadRight";
inline constexpr const char* PadBoost = "PadBoost";
inline constexpr const char* AutoAccelerate = "AutoAccelerate";

// Side screens
inline constexpr const char* Coins = "Coins";
inline constexpr const char* Diamonds = "Diamonds";
inline constexpr const char* Gems = "Gems";
inline constexpr const char* first_time = "first_time";
inline constexpr const char* ConsentAd = "ConsentAd";
inline constexpr const char* GameId = "GameId";

}  // namespace iw::keys
