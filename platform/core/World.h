#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Entity.h"
#include "platform/core/Reflection.h"

namespace iw {

class Store;

struct Time {
  float deltaTime = 0;          // scaled; the fixed step inside physics steps
  float unscaledDeltaTime = 0;
  float time = 0;               // game time (scaled), at the start of this frame
  float unscaledTime = 0;
  float fixedDeltaTime = 0.02f;
  float fixedTime = 0;          // game time of the latest physics step
  float timeScale = 1;
  float maxDeltaTime = 0.1f;    // a stall never becomes a huge step
  // A steady low frame rate is not a stall: once several frames in a row are slow, frames up
  // to this long count in full, so the game keeps real speed at 4 fps and above.
  float maxSteadyDeltaTime = 0.25f;
  float fixedAlpha = 0;         // how far this frame is between the last physics step and the next (0..1)
  int64_t frameCount = 0;
  bool inFixedStep = false;
  double gameTimeExact = 0;     // accumulated in double so long runs keep their precision
  double fixedTimeExact = 0;
};

// A stored entity tree (from a template file or a scene file) that is cloned into scenes. Its
// entities never receive hooks.
class Template {
 public:
  std::string name;
  std::string file;
  std::vector<std::unique_ptr<Entity>> roots;
};

class Scene {
 public:
  std::string name;
  int buildIndex = -1;
  std::vector<std::unique_ptr<Entity>> roots;
};

// Where a system stands in the frame. The world calls its systems in this order at every point
// of the frame (begin, physics step, render, end), whatever order they were made in; systems of
// one phase keep the order they were added in.
enum class SystemPhase : int {
  Input = 0,     // reads this frame's events before anything else looks at input
  Physics = 1,   // simulates each physics step and reports contacts and triggers
  Render = 2,    // cameras, their hooks and full-screen passes
  Gui = 3,       // widgets and the GUI pass, over what the cameras drew
  Audio = 4,     // follows the listener and the sources after everything has moved
  Services = 5,  // analytics and advertising: nothing else waits on them
};

// Engine parts outside core (physics, rendering, input, audio) plug in here. Their owner (the game
// session, a test) makes them and adds them to the world; a system never adds itself. Each hook
// says when the world calls it; see World::step for the whole frame.
class WorldSystem {
 public:
  // One that dies before its world leaves it, so the world never calls a dead system.
  virtual ~WorldSystem();
  // The phase the system is made for; the owner names it again where it adds the system.
  virtual SystemPhase phase() const = 0;
  // Just added to the world: take in what is already live there.
  virtual void addedToWorld() {}
  // Start of the frame, before any component hook of the frame.
  virtual void beginFrame() {}
  // Each physics step due this frame, after every component's fixed step.
  virtual void physicsStep(float dt) {}
  // After the late frame steps: draws the frame.
  virtual void render() {}
  // After render, before removals and a requested scene load.
  virtual void endFrame() {}
  // A scene (the active one, or the persistent one as the world ends) is about to lose its
  // entities, which still stand while this runs.
  virtual void sceneUnloading(Scene&) {}
  virtual void sceneLoaded(Scene&) {}
  // The world is going away: the last call a system gets from it. After this the system must not
  // touch the world, not even to remove itself.
  virtual void worldEnding() {}
  // A system that calls World::runGuiPass itself (the renderer, between its GUI begin and end).
  virtual bool drawsGui() const { return false; }
  // The world it is in, or null (not added yet, removed, or the world has ended).
  World* addedTo() const { return in_; }

 private:
  friend class World;
  World* in_ = nullptr;
};

// Pressable widgets implement this so automation can press them by name.
class PointerTarget {
 public:
  virtual ~PointerTarget() = default;
  virtual bool pointerInteractable() const { return true; }
  virtual void pointerDown() {}
  virtual void pointerUp() {}
  virtual void pointerClick() {}
};

class World {
 public:
  explicit World(std::string assetDir = IW_ASSET_DIR);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world of this thread (there is one per run; tests make their own).
  static World& current();
  static World* currentOrNull();

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  void setTimeScale(float s) { time_.timeScale = s < 0 ? 0 : s; }
  // The game asks to end the run (the menu's quit button); the application loop polls it.
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  Store* store() const { return store_; }
  void setStore(Store* s) { store_ = s; }

  // ---- frame loop ----
  void step(float unscaledDt);
  // The frame time step() uses for a raw one: capped at maxDeltaTime for a stall, but in full
  // (up to maxSteadyDeltaTime) when the frames before it were as slow.
  float frameDeltaFor(float unscaledDt) const;
  // Adds a system at the place its phase gives it (the phase named must be the system's own).
  // A system belongs to one world at a time.
  void addSystem(WorldSystem& s, SystemPhase phase);
  void addSystem(WorldSystem* s);
  void removeSystem(WorldSystem* s);
  template <class T>
  T* system() const {
    for (auto* s : systems_)
      if (auto* t = cachedCast<T>(s)) return t;
    return nullptr;
  }
  // Runs every GUI-pass hook once; the GUI layer calls it between its begin and end.
  void runGuiPass();

  // ---- scenes ----
  void setBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }
  const std::vector<std::string>& buildList() const { return buildList_; }
  int buildIndexOf(std::string_view name) const;
  // Applied at the end of the current frame (or at once when no frame is running).
  void loadScene(const std::string& name);
  void loadScene(int buildIndex);
  // The old scene runs on for a few frames, then the reload replaces it.
  void reloadActiveSceneInBackground(int framesLater = 3);
  // Loads at once; throws LoadError on bad content (the current scene is kept).
  void loadSceneNow(const std::string& name);
  // Runs fn as a step of its own (automation calls, clicks between frames): a scene load that
  // fn requests takes effect after fn has returned, never under the running operation.
  void runAsStep(const std::function<void()>& fn);
  Scene& activeScene() { return *active_; }
  Scene& persistentScene() { return *persistent_; }
  bool sceneLoadPending() const { return pendingLoad_.has_value(); }
  const std::string& lastLoadError() const { return lastLoadError_; }
  // Low memory (a phone asks): forgets parsed scenes, and templates and data assets nothing else
  // holds; each is read again from its file when next needed. Returns how many went.
  size_t dropCaches();
  // Parses a scene file into a stored tree (cached), for validation and fast reloads.
  std::shared_ptr<Template> sceneTemplate(const std::string& name);

  // ---- entities ----
  Entity* createEntity(std::string name, Entity* parent = nullptr);
  // Clones a template at a position and rotation into the active scene. Clone names are the
  // template's name followed by "(Clone)".
  Entity* instantiate(const Template& t, vec3 position, quat rotation, Entity* parent = nullptr);
  Entity* instantiate(const Template& t, Entity* parent = nullptr);
  Entity* instantiate(const Entity& original, vec3 position, quat rotation, Entity* parent = nullptr);
  // Removal at the end of the frame (children and components too).
  void destroy(Entity* e);
  void destroy(Entity* e, float delay);
  void destroy(Component* c);
  void destroyImmediate(Entity* e);
  void keepAcrossLoads(Entity* e);
  // Calls prepare() on every component of the tree, parents first (for trees parked inactive).
  void prepareTree(Entity& root);

  // Active entities only.
  Entity* findWithTag(std::string_view tag) const;
  std::vector<Entity*> findAllWithTag(std::string_view tag) const;
  // The same list into out (cleared first), so a caller that keeps out allocates nothing.
  void findAllWithTag(std::string_view tag, std::vector<Entity*>& out) const;
  // "Canvas/HUD/Timer": a root of any loaded scene, then children by name (inactive ones too).
  Entity* find(std::string_view path) const;
  template <class T>
  T* findComponent(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> findComponents(bool includeInactive = false) const;
  Component* findComponent(const TypeInfo& type, bool includeInactive = false) const;
  void forEachEntity(const std::function<void(Entity&)>& fn) const;

  // ---- resources ----
  const std::string& assetDir() const { return assetDir_; }
  std::string assetPath(std::string_view relative) const;
  std::shared_ptr<Template> loadTemplate(const std::string& name);
  // A named data asset: a registered record type read from assets/data/NAME.json, cached.
  template <class R>
  std::shared_ptr<R> loadData(const std::string& name);
  std::string writeDir() const { return writeDir_; }
  void setWriteDir(std::string d) { writeDir_ = std::move(d); }

  // ---- timed calls and routines (used through Component) ----
  void scheduleInvoke(Component* c, std::string_view op, float delay, float rate);
  void cancelInvokes(Component* c, std::string_view op);
  bool isInvoking(const Component* c, std::string_view op) const;
  void startRoutine(Component* c, Routine r);
  void stopRoutines(Component* c);

  // ---- internal, for Entity and Component ----
  void onEntityActivationChanged(Entity& e, bool nowActive);
  void onComponentEnabledChanged(Component& c, bool nowEnabled);
  void componentAttached(Component& c);
  // For the file loader: entities of stored trees, which never receive hooks. A root (no parent)
  // is returned for the caller to own.
  Entity* createInert(std::string name, Entity* parent);
  Entity* cloneInert(const Entity& src, Entity* parent, CloneMap& map);
  uint64_t nextStamp() { return ++stampCounter_; }
  // The scenes' trees changed shape: an entity added or removed, (de)activated, re-parented or
  // reordered. Kept tag look-ups are redone on their next use.
  void treeChanged() { ++treeVersion_; }

 private:
  // The active entities with a tag, in tree order, as of the tree and the tags it was taken from:
  // the HUD asks the same questions every frame of a tree that rarely changes.
  struct TagQuery {
    std::string tag;
    uint64_t tree = 0;
    uint64_t tags = 0;
    std::vector<Entity*> found;
  };
  static constexpr int kTagQueries = 16;
  // nullptr once every slot holds another tag: the caller walks the tree itself.
  const std::vector<Entity*>* taggedList(std::string_view tag) const;
  mutable TagQuery tagQueries_[kTagQueries];
  mutable int tagQueriesUsed_ = 0;
  uint64_t treeVersion_ = 1;
  struct HookList {
    std::vector<Component*> items;
    size_t holes = 0;
    void add(Component* c, uint32_t& slot);
    void remove(uint32_t& slot);
    void compact(int which);
  };
  struct TimedCall {
    Ref<Component> owner;
    std::string op;
    double due;
    float rate;
    uint64_t seq;
    bool cancelled = false;
  };
  struct RoutineEntry {
    Ref<Component> owner;
    Routine::Handle h;
  };
  struct DelayedDestroy {
    Ref<Entity> e;
    double due;
  };

  void goLive(Component& c);
  void goDead(Component& c);
  void runStarts();
  void runHook(int which);
  void runTimers();
  void runRoutines();
  void resume(RoutineEntry& r);
  void endOfFrame();
  void applySceneLoad(const std::string& name);
  void loadSceneFromTemplate(const Template& t, const std::string& name);
  void unloadScene(Scene& s);
  void activateTree(Entity& root);
  // prepareTree on each subtree the scene file leaves inactive (panels and effects shown later).
  void prepareParked(Entity& e);
  void destroyNow(Entity* e);
  void destroyComponentNow(Component* c);
  Entity* cloneTree(const Entity& src, Entity* parent, Scene* scene, CloneMap& map, bool keepName);
  std::shared_ptr<Template> parseFile(const std::string& file, const std::string& name, bool isScene);
  friend class FileLoaderAccess;

  std::string assetDir_;
  std::string writeDir_;
  Store* store_ = nullptr;
  Time time_;
  float accumulator_ = 0;
  float recentDt_[4] = {0, 0, 0, 0};  // the last raw frame times, for telling stalls from slow play
  int recentNext_ = 0;
  std::vector<WorldSystem*> systems_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::vector<std::string> buildList_;
  std::optional<std::string> pendingLoad_;
  int reloadCountdown_ = -1;
  std::string lastLoadError_;
  HookList hooks_[4];  // update, late update, fixed update, GUI
  std::vector<Component*> pendingStart_;
  std::vector<TimedCall> timers_;
  uint64_t timerSeq_ = 0;
  std::vector<RoutineEntry> routines_;
  Routine::promise_type* runningRoutine_ = nullptr;
  std::vector<Ref<Entity>> pendingDestroy_;
  std::vector<Ref<Component>> pendingDestroyComponents_;
  std::vector<Ref<Entity>> destroyingNow_;
  std::vector<Ref<Component>> destroyingComponentsNow_;
  std::vector<Entity*> subtree_;
  std::vector<DelayedDestroy> delayedDestroy_;
  std::map<std::string, std::shared_ptr<Template>, std::less<>> templates_;
  std::map<std::string, std::shared_ptr<Template>, std::less<>> sceneCache_;
  std::map<std::string, std::shared_ptr<void>, std::less<>> dataCache_;
  int iterating_ = 0;
  bool inFrame_ = false;
  bool inGui_ = false;
  uint64_t stampCounter_ = 0;
  World* previous_ = nullptr;
  bool quitRequested_ = false;
};

template <class T>
T* World::findComponent(bool includeInactive) const {
  T* found = nullptr;
  forEachEntity([&](Entity& e) {
    if (found || (!includeInactive && !e.activeInHierarchy())) return;
    found = e.getComponent<T>();
  });
  return found;
}

template <class T>
std::vector<T*> World::findComponents(bool includeInactive) const {
  std::vector<T*> out;
  forEachEntity([&](Entity& e) {
    if (!includeInactive && !e.activeInHierarchy()) return;
    for (auto* c : e.getComponents<T>()) out.push_back(c);
  });
  return out;
}

// Limits on every JSON file we read: deeper nesting than any of our files has is refused before
// anything walks it recursively, and a file larger than this is not read at all.
constexpr int kMaxJsonDepth = 512;
constexpr size_t kMaxJsonBytes = size_t(64) << 20;
Json readJsonFile(const std::string& path);  // throws LoadError naming the file
// Parses text from outside (a file, a fuzzer); what names it in the LoadError.
Json parseJson(std::string_view text, const std::string& what);

template <class R>
std::shared_ptr<R> World::loadData(const std::string& name) {
  if (auto it = dataCache_.find(name); it != dataCache_.end()) return std::static_pointer_cast<R>(it->second);
  const std::string file = assetPath("data/" + name + ".json");
  auto rec = std::make_shared<R>();
  Json j = readJsonFile(file);
  struct Ctx : LoadContext {
    World* w;
    Entity* resolveEntity(const Json& r) override { throw LoadError("a data asset cannot reference entities: " + jsonExcerpt(r)); }
    std::shared_ptr<Template> resolveTemplate(const std::string& n) override { return w->loadTemplate(n); }
  } ctx;
  ctx.w = this;
  try {
    Codec<R>::load(*rec, j, ctx);
  } catch (const LoadError& e) {
    throw LoadError(file + ": " + e.what());
  }
  dataCache_[name] = rec;
  return rec;
}

}  // namespace iw
