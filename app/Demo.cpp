#include "app/Demo.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "game/GameTags.h"
#include "game/combat/BombBlast.h"
#include "game/combat/EnemyCollision.h"
#include "game/level/GameManager.h"
#include "game/level/StoreKeys.h"
#include "game/level/TimeController.h"
#include "platform/core/World.h"
#include "platform/healthbar/HealthBar.h"
#include "platform/store/Store.h"
#include "platform/vehicle/ComputerDriver.h"

namespace iw {

namespace {

constexpr const char* kLevelScene = "GamePlay";
constexpr const char* kEnemyTag = tags::EnemyCollider;
// A level scene that has not started after this many frames is not going to.
constexpr int kLevelStartFrames = 600;

std::string fmt1(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

Entity* vesselOf(Entity* e) {
  // The outermost entity carrying the enemy tag is the vessel; tagged children are its colliders.
  Entity* v = e;
  for (Entity* p = e->parent(); p; p = p->parent())
    if (p->tag == kEnemyTag) v = p;
  return v;
}

bool alive(const Ref<Entity>& r) { return r && r->activeInHierarchy() && !r->isBeingDestroyed(); }

}  // namespace

Demo::Demo(World& world, Store& store, std::ostream& out, Options o) : world_(world), store_(store), out_(out), o_(o) {
  o_.firstLevel = std::clamp(o_.firstLevel, 0, 9);
  o_.levels = std::max(1, o_.levels);
  lastLevel_ = std::min(9, o_.firstLevel + o_.levels - 1);
}

double Demo::levelTime() const { return world_.time().gameTimeExact - levelStart_; }

int Demo::balance() const { return store_.getInt(keys::Currency, 0); }

void Demo::press(const char* what) {
  GameManager* gm = gm_.get();
  if (!gm) return;
  const std::string op = what;
  world_.runAsStep([gm, &op] {
    if (op == "RestrtGame") gm->RestrtGame();
    else gm->NextLevel();
  });
}

void Demo::beginLevel(GameManager& gm) {
  gm_ = &gm;
  level_ = gm.Level_Index;
  levelStart_ = world_.time().gameTimeExact;
  framesInLevel_ = 0;
  enemies_.clear();
  touched_.clear();
  player_ = nullptr;
  playerHealth_ = -1;
  lossCause_ = nullptr;
  playerRams_ = 0;
  if (attempt_ == 1) ++played_;
  trackEnemies();
  out_ << "level " << level_ << " started: " << gm.total() << (gm.total() == 1 ? " enemy" : " enemies")
       << (attempt_ > 1 ? " (attempt " + std::to_string(attempt_) + ")" : std::string()) << std::endl;
}

// Counts a vessel destroyed when none of its tagged colliders is active any more.
void Demo::trackEnemies() {
  // Newly spawned vessels: looked for on the first frames of a level and then every second.
  if (framesInLevel_ < 3 || framesInLevel_ % 60 == 0) {
    for (Entity* e : world_.findAllWithTag(kEnemyTag)) {
      Entity* v = vesselOf(e);
      const bool known = std::any_of(enemies_.begin(), enemies_.end(), [v](const Ref<Entity>& r) { return r.get() == v; });
      if (!known && alive(v)) {
        enemies_.push_back(v);
        touched_.push_back(false);
      }
    }
  }
  for (size_t i = 0; i < enemies_.size(); ++i) {
    // Touched by the player: the two boats have been in contact, or the player's rams hurt it.
    if (Entity* v = enemies_[i].get(); v && !touched_[i]) {
      const ComputerDriver* d = v->getComponentInChildren<ComputerDriver>(true);
      const HealthBar* hb = v->getComponentInChildren<HealthBar>(true);
      touched_[i] = (d && d->hits() > 0) || (hb && hb->value < hb->maxValue);
    }
  }
  // A kill by ramming is scheduled on the player's boat in the frame of the fatal hit.
  size_t rams = 0;
  if (Entity* p = player_.get())
    if (const EnemyCollision* ec = p->getComponentInChildren<EnemyCollision>(true)) rams = ec->pendingReports();
  const bool rammedNow = rams > playerRams_;
  playerRams_ = rams;
  for (auto it = enemies_.begin(); it != enemies_.end();) {
    Entity* v = it->get();
    bool any = v && alive(*it) && v->tag == kEnemyTag;
    if (v && !any && v->activeInHierarchy() && !v->isBeingDestroyed()) {
      // The root may be a plain holder: the vessel lives while one of its colliders does.
      std::vector<Entity*> stack{v};
      while (!stack.empty() && !any) {
        Entity* c = stack.back();
        stack.pop_back();
        if (c->tag == kEnemyTag && c->activeInHierarchy()) any = true;
        for (auto& ch : c->children()) stack.push_back(ch.get());
      }
    }
    if (any) {
      ++it;
      continue;
    }
    const bool touched = touched_[size_t(it - enemies_.begin())] || rammedNow;
    touched_.erase(touched_.begin() + (it - enemies_.begin()));
    it = enemies_.erase(it);
    ++kills_;
    out_ << "  enemy destroyed at " << fmt1(levelTime()) << " s (" << enemies_.size() << " left)"
         << (touched ? "" : ", never touched by the player") << std::endl;
  }
}

// Every loss of health of the player's boat, as a line (how soon an idle player is rammed).
void Demo::trackPlayer() {
  if (!player_ && !lossCause_)
    if (Entity* found = world_.findWithTag(tags::Player)) {
      player_ = found;
      playerHealth_ = -1;
    }
  Entity* p = player_.get();
  const HealthBar* hb = p && alive(player_) ? p->getComponentInChildren<HealthBar>(true) : nullptr;
  if (!hb || hb->dead()) {
    // Gone: a blast burning where the boat last was took it, else the enemies' rams did.
    if (playerHealth_ >= 0 && !lossCause_) {
      lossCause_ = "rammed";
      for (BombBlast* b : world_.findComponents<BombBlast>())
        if (b->entity().activeInHierarchy() && glm::length(b->entity().position() - playerPos_) < 25)
          lossCause_ = "mine";
    }
    if (!hb) return;
  }
  playerPos_ = p->position();
  if (playerHealth_ >= 0 && hb->value < playerHealth_)
    out_ << "  player hit at " << fmt1(levelTime()) << " s, health " << hb->value << std::endl;
  playerHealth_ = hb->value;
}

bool Demo::afterFrame() {
  switch (phase_) {
    case Phase::Menu: return startFromMenu();
    case Phase::WaitLevel: return waitForLevel();
    case Phase::Playing: return playLevel();
    case Phase::Panel: return leavePanel();
    case Phase::Done: return false;
  }
  return false;
}

bool Demo::expectLevel() {
  phase_ = Phase::WaitLevel;
  framesInLevel_ = 0;
  return true;
}

// The menu has drawn its first frame; the demo picks the level as the menu would and loads
// the level scene straight away (no loading screen).
bool Demo::startFromMenu() {
  GameManager* gm = GameManager::instance;
  if (!(world_.activeScene().name == kLevelScene && gm && gm->Level_Index == o_.firstLevel)) {
    store_.setInt(keys::SelectedLevelIndex, o_.firstLevel);
    try {
      world_.loadSceneNow(kLevelScene);
    } catch (const LoadError& e) {
      out_ << "demo: the level scene cannot be loaded: " << e.what() << std::endl;
      loadFailed_ = true;
      phase_ = Phase::Done;
      return false;
    }
  }
  return expectLevel();
}

bool Demo::waitForLevel() {
  GameManager* gm = GameManager::instance;
  if (gm && gm != gm_.get() && world_.activeScene().name == kLevelScene) {
    beginLevel(*gm);
    phase_ = Phase::Playing;
    return true;
  }
  if (++framesInLevel_ <= kLevelStartFrames) return true;
  if (played_ > 0 && world_.lastLoadError().empty()) {
    // Someone left the level for another scene (a button in a windowed demo): that ends it.
    out_ << "demo: the level was left for '" << world_.activeScene().name << "'" << std::endl;
  } else {
    out_ << "demo: the level scene did not start (scene '" << world_.activeScene().name << "'"
         << (world_.lastLoadError().empty() ? "" : ": " + world_.lastLoadError()) << ")" << std::endl;
    loadFailed_ = true;
  }
  phase_ = Phase::Done;
  return false;
}

bool Demo::playLevel() {
  GameManager* gm = gm_.get();
  if (!gm) return expectLevel();  // the scene went away under us (a button, the quit key)
  ++framesInLevel_;
  trackPlayer();
  trackEnemies();
  const bool failPanel = gm->FailPannel && gm->FailPannel->activeInHierarchy();
  if (gm->success) {
    ++won_;
    out_ << "level " << level_ << " complete at " << fmt1(levelTime()) << " s, balance " << balance() << std::endl;
    nextAfterPanel_ = true;
  } else if (gm->fail || failPanel) {
    const bool timeUp = TimeController::instance && TimeController::instance->remaining() <= 0;
    out_ << "level " << level_ << " failed at " << fmt1(levelTime()) << " s (" << (timeUp ? "time up" : "boat lost") << (timeUp || !lossCause_ ? "" : std::string(": ") + lossCause_)
         << "), balance " << balance() << std::endl;
    nextAfterPanel_ = false;
  } else if (levelTime() > o_.maxLevelSeconds) {
    out_ << "level " << level_ << " failed: no outcome after " << fmt1(levelTime()) << " s" << std::endl;
    nextAfterPanel_ = false;
  } else {
    return true;
  }
  phase_ = Phase::Panel;
  panelLeft_ = o_.panelFrames;
  return true;
}

// Once the panel has been up long enough: retry a failed level, give it up, or go on.
bool Demo::leavePanel() {
  if (--panelLeft_ > 0) return true;
  if (!nextAfterPanel_) {
    if (attempt_ <= o_.retries) {
      ++attempt_;
      ++restarts_;
      press("RestrtGame");
      return expectLevel();
    }
    ++givenUp_;
    out_ << "  giving up level " << level_ << " after " << attempt_ << " attempts" << std::endl;
  }
  if (level_ >= lastLevel_) {
    if (o_.loop) {
      attempt_ = 1;
      press("RestrtGame");
      return expectLevel();
    }
    phase_ = Phase::Done;
    return false;
  }
  attempt_ = 1;
  press("NextLevel");
  return expectLevel();
}

void Demo::finish(bool interrupted) {
  if (finished_) return;
  finished_ = true;
  out_ << "demo " << (interrupted && phase_ != Phase::Done ? "stopped" : "over") << ": " << won_ << " of " << played_
       << " levels won, " << kills_ << " enemies destroyed, " << restarts_ << " restarts, balance " << balance()
       << std::endl;
}

int Demo::exitCode() const {
  if (loadFailed_) return 2;
  return givenUp_ > 0 ? 1 : 0;
}

}  // namespace iw
