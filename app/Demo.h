#pragma once
// The demo run: plays the levels on autopilot and prints what happens, one line per event
// (level started, enemy destroyed and whether the player had touched it, the player hit,
// level complete or failed, the balance), then a summary.
// It watches the real level manager from outside, presses "next level" after a win and
// "restart" after a loss, as a player would.
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/core/Entity.h"
#include "platform/core/Math.h"

namespace iw {

class GameManager;
class Store;
class World;

class Demo {
 public:
  struct Options {
    int firstLevel = 0;
    int levels = 10;        // how many levels to play, from firstLevel on (never past level 9)
    int retries = 3;        // restarts of a failed level before moving on
    float maxLevelSeconds = 900;  // game seconds a level may run without an outcome
    int panelFrames = 1;    // frames the complete or failed panel stays up before the press
    bool loop = false;      // after the last level, play it again (soak runs, measurements)
  };

  Demo(World& world, Store& store, std::ostream& out, Options o);

  // After every frame. False once the demo is over.
  bool afterFrame();
  // Prints the summary line (once); call when the run ends for any reason.
  void finish(bool interrupted);
  // 0 when every level played was won, 1 when one was given up, 2 when no level could load.
  int exitCode() const;

  int levelsWon() const { return won_; }
  int enemiesDestroyed() const { return kills_; }

 private:
  enum class Phase { Menu, WaitLevel, Playing, Panel, Done };
  void beginLevel(GameManager& gm);
  // One per phase of afterFrame; each returns whether the demo goes on.
  bool startFromMenu();
  bool waitForLevel();
  bool playLevel();
  bool leavePanel();
  bool expectLevel();  // wait for the next level scene to start
  void trackEnemies();
  void trackPlayer();
  void press(const char* what);
  double levelTime() const;
  int balance() const;

  World& world_;
  Store& store_;
  std::ostream& out_;
  Options o_;
  Phase phase_ = Phase::Menu;
  Ref<GameManager> gm_;
  std::vector<Ref<Entity>> enemies_;
  std::vector<bool> touched_;  // per tracked enemy: the player's boat has touched it
  Ref<Entity> player_;
  int playerHealth_ = -1;
  vec3 playerPos_{0};
  const char* lossCause_ = nullptr;  // how the player's boat went: "rammed" or "mine"
  size_t playerRams_ = 0;  // kill reports pending on the player's boat last frame
  int level_ = 0;
  int lastLevel_ = 9;
  int attempt_ = 1;
  int panelLeft_ = 0;
  bool nextAfterPanel_ = false;
  double levelStart_ = 0;
  int framesInLevel_ = 0;
  int won_ = 0, givenUp_ = 0, restarts_ = 0, kills_ = 0, played_ = 0;
  bool loadFailed_ = false;
  bool finished_ = false;
};

}  // namespace iw
