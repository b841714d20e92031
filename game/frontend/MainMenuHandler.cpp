/*
 * Runs the main menu from its opening state to the scene load. awake() resets sound, time scale
 * and frame rate, then clones one hidden showroom boat per catalogue entry. createdCars runs
 * parallel to the catalogue, so carIndex serves both, and stepping it ends in SpawnCar(), which
 * shows the boat and sets the buttons from the ownership held in the store. Purchases and choices
 * are written to the store as they are made. update() refreshes the texts and fills the loading
 * bar while the timed load from SelectCarAndGo() is pending.
 */
#include "game/frontend/MainMenuHandler.h"

#include <algorithm>
#include <limits>

#include "game/frontend/PlayerCars.h"
#include "game/hud/HudPalette.h"
#include "game/level/CustomAnalytics.h"
#include "game/level/SoundsManager.h"
#include "game/level/StoreKeys.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Quality.h"
#include "platform/services/AdvertisingService.h"
#include "platform/store/Store.h"
#include "platform/ui/Graphic.h"

namespace iw {

namespace {

// The buy button's label: the first text widget among its children, hidden ones included.
ui::Text* firstChildText(Entity* e) {
  if (!e) return nullptr;
  for (auto& ch : e->children())
    if (auto* t = ch->getComponentInChildren<ui::Text>(true)) return t;
  return nullptr;
}

void setActive(const Ref<Entity>& e, bool on) {
  if (Entity* x = e.get()) x->setActive(on);
}

// Leaves an unchanged text alone, since update() calls this every frame, and skips an empty
// reference, so an optional text may be left unset.
void setText(const Ref<ui::Text>& t, const std::string& s) {
  if (ui::Text* x = t.get(); x && x->text != s) x->text = s;
}

}  // namespace

// Finds the menu on first use and caches it. A search that finds nothing caches null, so the next
// call searches again; the result is null without a world or a menu.
MainMenuHandler* MainMenuHandler::Instance() {
  if (MainMenuHandler* m = _instance.get()) return m;
  World* w = World::currentOrNull();
  if (!w) return nullptr;
  MainMenuHandler* found = w->findComponent<MainMenuHandler>(true);
  _instance = found;
  return found;
}

void MainMenuHandler::onDestroy() {
  // Only the cached handler clears the cache, so destroying another one leaves the reference in
  // place.
  if (_instance.get() == this) _instance.reset();
}

void MainMenuHandler::awake() {
  SoundsManager::Instance()->Init();
  // The loading wait counts game time, so a scale left at 0 would hold it still.
  world().setTimeScale(1);
  // The player's text size from the first frame, before the settings dialog is ever opened.
  if (Store* store = world().store()) applyTextSize(*store);
  if (auto* audio = world().system<AudioSystem>()) {
    audio->setVolume(1);
    audio->setPaused(false);
  }
  FramePacing::setTargetFrameRate(60);
  Store* store = world().store();
  carIndex = store ? store->getInt(keys::SelectedPlayerCarIndex, 0) : 0;
  // The clones stay hidden until SpawnCar() shows one, so no showroom boat is on view yet.
  CreateCars();
  if (store && store->getInt(keys::CalledByNext, 0) == 1) {
    // The request holds for one visit: it is cleared before the panel opens, so the next start of
    // the menu is a normal one.
    store->setInt(keys::CalledByNext, 0);
    if (Menus.size() > 3) EnableMenu(Menus[3]);
    else log::warn("MainMenuHandler: \"CalledByNext\" asks for panel 3 but Menus has {} panels", Menus.size());
  }
}

void MainMenuHandler::CreateCars() {
  createdCars.clear();
  PlayerCars* cat = PlayerCars::Instance(world());
  if (!cat) return;
  // Sized up front so that slot i always belongs to catalogue entry i. An entry skipped below
  // leaves an empty reference, which the later loops step over.
  createdCars.resize(cat->cars.size());
  const vec3 at = carSpawnLocation ? carSpawnLocation->position() : vec3(0);
  const quat rot = carSpawnLocation ? carSpawnLocation->rotation() : quat(1, 0, 0, 0);
  for (size_t i = 0; i < cat->cars.size(); ++i) {
    const TemplateRef& t = cat->cars[i].playerCarShowcase;
    if (!t) {
      log::warn("MainMenuHandler: catalogue entry {} has no showcase template", i);
      continue;
    }
    // Clones are named after their template, so the ownership keys are the same every run.
    Entity* e = world().instantiate(*t.get(), at, rot);
    e->setActive(false);
    createdCars[i] = e;
  }
}

std::string MainMenuHandler::ownershipKey(int32_t i) const {
  // The key is built from the clone's name, so an entry without a showcase template has none.
  if (i < 0 || size_t(i) >= createdCars.size() || !createdCars[size_t(i)]) return {};
  return keys::ownershipKey(createdCars[size_t(i)]->name);
}

// Works as a toggle: opening a panel hides the others, while a call for a panel that is already
// active hides it and opens nothing in its place.
void MainMenuHandler::EnableMenu(Ref<Entity> activeMenuRef) {
  Entity* activeMenu = activeMenuRef.get();
  if (!activeMenu) {
    log::warn("MainMenuHandler.EnableMenu: no panel given");
    return;
  }
  if (activeMenu->activeSelf()) {
    // A second press closes the panel.
    activeMenu->setActive(false);
    return;
  }
  // Hiding comes first because the wanted panel may itself be in Menus or be the loading screen;
  // the other way round it would be hidden again.
  for (auto& m : Menus) setActive(m, false);
  setActive(loadingScreen, false);
  activeMenu->setActive(true);
}

// Brings the showroom in line with carIndex: ownership first, then the buttons, then the boat
// itself. Every change of index or ownership has to be followed by this call to become visible.
void MainMenuHandler::SpawnCar() {
  PlayerCars* cat = PlayerCars::Instance(world());
  // An index past the end of the catalogue leaves the showroom as it was, without a message; a
  // negative one is logged.
  if (!cat || cat->cars.empty() || carIndex >= int32_t(cat->cars.size())) return;
  if (carIndex < 0) {
    log::warn("MainMenuHandler: boat index {} is out of the catalogue", carIndex);
    return;
  }
  Cars& car = cat->cars[size_t(carIndex)];
  Store* store = world().store();
  setActive(notEnoughPanel, false);
  const std::string key = ownershipKey(carIndex);
  // Boats that are free or marked unlocked are written to the store as owned when shown, so the
  // test below needs to read only the store. Without a store no boat counts as owned.
  if (store && !key.empty() && (car.price <= 0 || car.unlocked)) store->setInt(key, 1);
  const bool owned = store && !key.empty() && store->getInt(key, 0) == 1;
  ui::Text* label = firstChildText(buyCarButton.get());
  setActive(notOwnedHint, !owned);
  if (owned) {
    // Noted in the cached catalogue as well, so for the rest of the run a later visit writes the
    // ownership to the store again.
    car.unlocked = true;
    if (label) label->text = "";
    setActive(buyCarButton, false);
    setActive(selectCarButton, true);
  } else {
    setActive(selectCarButton, false);
    setActive(buyCarButton, true);
    if (label) label->text = "BUY FOR\n" + std::to_string(car.price);
  }
  const vec3 at = carSpawnLocation ? carSpawnLocation->position() : vec3(0);
  const quat rot = carSpawnLocation ? carSpawnLocation->rotation() : quat(1, 0, 0, 0);
  // Every clone is hidden and put back on the spot before one is shown, so a boat moved or turned
  // while on show starts afresh.
  for (auto& c : createdCars) {
    if (!c) continue;
    c->setActive(false);
    c->setPositionAndRotation(at, rot);
  }
  if (size_t(carIndex) < createdCars.size()) setActive(createdCars[size_t(carIndex)], true);
}

void MainMenuHandler::PositiveCarIndex() {
  ++carIndex;
  // Wraps round: with 5 boats, a step up from index 4 goes to 5 and back to 0.
  if (carIndex >= int32_t(createdCars.size())) carIndex = 0;
  SpawnCar();
}

void MainMenuHandler::NegativeCarIndex() {
  --carIndex;
  // With 5 boats, a step down from 0 goes to -1 and wraps to 4. With none it stays at -1, and
  // SpawnCar() returns early on the empty catalogue.
  if (carIndex < 0) carIndex = int32_t(createdCars.size()) - 1;
  SpawnCar();
}

void MainMenuHandler::BuyCar() {
  PlayerCars* cat = PlayerCars::Instance(world());
  Store* store = world().store();
  if (!cat || !store || carIndex < 0 || carIndex >= int32_t(cat->cars.size())) return;
  const Cars& car = cat->cars[size_t(carIndex)];
  const int32_t balance = store->getInt(keys::Currency, 0);
  // A price of 25000 against 18000 coins is refused with 7000 missing, while an exact balance
  // passes. The difference is taken in 64 bits, so a negative balance cannot overflow it.
  if (balance < car.price) {
    // Refused: the player is told how far off they are, rather than nothing happening.
    const int64_t missing = int64_t(car.price) - int64_t(balance);
    setText(notEnoughText, "NOT ENOUGH COINS\nYou need " + std::to_string(missing) + " more");
    setActive(notEnoughPanel, true);
    return;
  }
  Store::Batch purchase(*store);  // the lower balance and the ownership are saved together
  store->setInt(keys::Currency, balance - car.price);
  const std::string key = ownershipKey(carIndex);
  if (!key.empty()) store->setInt(key, 1);
  // Swaps the buy button for the select button. The batch is still open here, so this relies on
  // getInt() returning the ownership just written.
  SpawnCar();
}

// Expects an owned boat: ownership is not tested here, and SpawnCar() shows the select button only
// for owned ones. Hiding the clones also lets MenuBoatDisplay bring its turntable boat back, now
// with the new selection.
void MainMenuHandler::SelectCar() {
  if (Store* store = world().store()) store->setInt(keys::SelectedPlayerCarIndex, carIndex);
  for (auto& c : createdCars) setActive(c, false);
}

// Moves only the index; a SpawnCar() call has to follow before the boat is seen, such as the one
// in SelectLevel().
void MainMenuHandler::ReturnToSelectedCar() {
  Store* store = world().store();
  carIndex = store ? store->getInt(keys::SelectedPlayerCarIndex, 0) : 0;
}

// Unlike SelectCar(), this stores nothing, so the earlier selection stands.
void MainMenuHandler::BackButtonToLevelSelection() {
  for (auto& c : createdCars) setActive(c, false);
}

void MainMenuHandler::SelectLevel(int32_t LevelIndex) {
  Store* store = world().store();
  int32_t stored = LevelIndex;
  if (store) {
    store->setInt(keys::SelectedLevelIndex, LevelIndex);
    // Read back so that the event logs the value the store holds; without a store it logs the
    // argument.
    stored = store->getInt(keys::SelectedLevelIndex, 0);
  }
  CustomAnalytics::logLevelStarted("LevelSelection", std::to_string(stored));
  SpawnCar();
}

void MainMenuHandler::SelectTrack(int32_t TrackIndex) {
  if (Store* store = world().store()) store->setInt(keys::SelectedTrackIndex, TrackIndex);
}

void MainMenuHandler::SelectMode(int32_t _modeIndex) {
  if (Store* store = world().store()) store->setInt(keys::SelectedModeIndex, _modeIndex);
}

void MainMenuHandler::SelectCarAndGo() {
  SelectCar();
  EnableMenu(loadingScreen);
  // Leaving -1 is what marks the load as pending: update() starts filling the bar and
  // loadingPending() turns true.
  loadingStarted_ = world().time().gameTimeExact;
  // The delayed call goes by name, so keep this string, the method and its entry in describe()
  // alike.
  invoke("loading", kLoadingDelay);
}

// Loads at once, with no delay, so loadingStarted_ stays at -1 and the bar is not filled.
void MainMenuHandler::SelectCarAndGo_FreeMode() {
  SelectCar();
  EnableMenu(loadingScreen);
  world().loadScene("FreeModeScene");
}

void MainMenuHandler::loading() { world().loadScene("GamePlay"); }

void MainMenuHandler::storeCount() {
  if (Store* store = world().store()) store->setInt(keys::Seleced_Vehicle_cars, Count);
}

// The step stops at the largest int32_t, because signed overflow is undefined.
void MainMenuHandler::EnemyPositiveCarIndex() {
  // No upper bound here: the menu cannot know the free-mode scene's slots, and the free mode
  // keeps what it reads within them.
  Count = Count < std::numeric_limits<int32_t>::max() ? Count + 1 : Count;
  storeCount();
}

void MainMenuHandler::EnemyNegativeCarIndex() {
  // A step down from -1 gives -2, which max() lifts back to -1, the value for no enemies.
  Count = std::max(Count - 1, -1);
  storeCount();
}

std::string MainMenuHandler::enemiesHint(int32_t count, int32_t slots) {
  // With 10 slots, a count of 0 gives 1 boat, 12 gives 13 cut to 10, and -1 gives 0. The sum is
  // made in 64 bits so the largest count cannot overflow, and a negative slot number is taken as
  // 0.
  const int64_t n = std::min<int64_t>(int64_t(count) + 1, std::max(slots, 0));
  if (n <= 0) return "no enemies: a quiet ride";
  return std::to_string(n) + (n == 1 ? " enemy boat" : " enemy boats");
}

void MainMenuHandler::update() {
  setText(Count_Text, std::to_string(Count));
  // shownHint_ starts at INT64_MIN, which no 32-bit Count can equal, so the first update always
  // writes the hint. Later only a new Count rewrites it; a change to FreeModeEnemySlots alone does
  // not.
  if (Count != shownHint_) {
    shownHint_ = Count;
    setText(EnemiesHint, enemiesHint(Count, FreeModeEnemySlots));
  }
  // Read from the store every frame, so a purchase shows up without BuyCar() touching this text.
  if (Store* store = world().store()) setText(currency, std::to_string(store->getInt(keys::Currency, 0)));
  if (loadingStarted_ >= 0) {
    if (ui::Image* bar = loadingBar.get()) {
      const double elapsed = world().time().gameTimeExact - loadingStarted_;
      // With a 10 second delay, 2.5 seconds give 0.25. The clamp holds the bar at full if the
      // scene change comes later than that.
      bar->fillAmount = std::clamp(float(elapsed / kLoadingDelay), 0.0f, 1.0f);
    }
  }
}

void MainMenuHandler::CustomButtonOff() {
  setActive(WheelButton, false);
  setActive(steeringButton, false);
  setActive(ColorButton, false);
  setActive(ConfigrationButton, false);
  setActive(CustomizeButton, true);
}

void MainMenuHandler::ButtonClip() { SoundsManager::Instance()->PlayButtonSound(); }
void MainMenuHandler::ButtonClip(AudioClipPtr clip) { SoundsManager::Instance()->PlaySound(std::move(clip)); }

// This and ButtonNO() only log; the quit itself is requested in QuitGame().
void MainMenuHandler::ExitButton() { CustomAnalytics::logLevelStarted("OnExit", "MainMenu"); }
void MainMenuHandler::ButtonNO() { CustomAnalytics::logLevelStarted("OnExit", "No"); }

void MainMenuHandler::QuitGame() {
  // Logged before the quit is requested, while the game is still running.
  CustomAnalytics::logLevelStarted("OnExit", "Yes");
  world().requestQuit();
}

void MainMenuHandler::moreapps() {
  CustomAnalytics::logLevelStarted("MainMenu", "More");
  // Without an advertising service the press is still logged and nothing else happens.
  if (auto* ads = AdvertisingService::of(world())) ads->moreApps();
}

void MainMenuHandler::rateus() {
  CustomAnalytics::logLevelStarted("MainMenu", "RateUS");
  if (auto* ads = AdvertisingService::of(world())) ads->rateUs();
}

void MainMenuHandler::playstat() { CustomAnalytics::logLevelStarted("OnPlay", "MainMenu"); }
void MainMenuHandler::Backstat() { CustomAnalytics::logLevelStarted("levelBackBtn", "levelSelection"); }
void MainMenuHandler::Backstat1() { CustomAnalytics::logLevelStarted("BackBtn", "PlayerSelection"); }

void MainMenuHandler::describe() {
  using M = MainMenuHandler;
  // Scene and data files go by these strings, so a member can be renamed freely but its string
  // cannot. The casts on ButtonClip pick one overload each, since the bare name would be
  // ambiguous.
  TypeBuilder<M>::component("MainMenuHandler")
      .field("Menus", &M::Menus)
      .field("loadingScreen", &M::loadingScreen)
      .field("carSpawnLocation", &M::carSpawnLocation)
      .field("buyCarButton", &M::buyCarButton)
      .field("selectCarButton", &M::selectCarButton)
      .field("currency", &M::currency)
      .field("Count_Text", &M::Count_Text)
      .field("EnemiesHint", &M::EnemiesHint)
      .field("FreeModeEnemySlots", &M::FreeModeEnemySlots)
      .field("WheelButton", &M::WheelButton)
      .field("steeringButton", &M::steeringButton)
      .field("ColorButton", &M::ColorButton)
      .field("ConfigrationButton", &M::ConfigrationButton)
      .field("CustomizeButton", &M::CustomizeButton)
      .field("loadingBar", &M::loadingBar)
      .field("notEnoughPanel", &M::notEnoughPanel)
      .field("notEnoughText", &M::notEnoughText)
      .field("notOwnedHint", &M::notOwnedHint)
      .computed("createdCars", [](M& m) { return m.createdCars; })
      .computed("carIndex", [](M& m) { return m.carIndex; })
      .computed("Count", [](M& m) { return m.Count; })
      .computed("loadingPending", [](M& m) { return m.loadingPending(); })
      .op("EnableMenu", &M::EnableMenu)
      .op("SpawnCar", &M::SpawnCar)
      .op("PositiveCarIndex", &M::PositiveCarIndex)
      .op("NegativeCarIndex", &M::NegativeCarIndex)
      .op("BuyCar", &M::BuyCar)
      .op("SelectCar", &M::SelectCar)
      .op("ReturnToSelectedCar", &M::ReturnToSelectedCar)
      .op("BackButtonToLevelSelection", &M::BackButtonToLevelSelection)
      .op("SelectLevel", &M::SelectLevel)
      .op("SelectTrack", &M::SelectTrack)
      .op("SelectMode", &M::SelectMode)
      .op("SelectCarAndGo", &M::SelectCarAndGo)
      .op("SelectCarAndGo_FreeMode", &M::SelectCarAndGo_FreeMode)
      .op("loading", &M::loading)
      .op("EnemyPositiveCarIndex", &M::EnemyPositiveCarIndex)
      .op("EnemyNegativeCarIndex", &M::EnemyNegativeCarIndex)
      .op("CustomButtonOff", &M::CustomButtonOff)
      .op("ButtonClip", static_cast<void (M::*)()>(&M::ButtonClip))
      .op("ButtonClip", static_cast<void (M::*)(AudioClipPtr)>(&M::ButtonClip))
      .op("ExitButton", &M::ExitButton)
      .op("ButtonNO", &M::ButtonNO)
      .op("QuitGame", &M::QuitGame)
      .op("moreapps", &M::moreapps)
      .op("rateus", &M::rateus)
      .op("playstat", &M::playstat)
      .op("Backstat", &M::Backstat)
      .op("Backstat1", &M::Backstat1)
      .op("ownershipKey", &M::ownershipKey);
}

}  // namespace iw
