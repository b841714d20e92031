/*
 * Checks the world's frame: the order of systems, component hooks, timed calls and routines, and
 * how time scaling and stalls change it. Further tests cover activation, removal, look-ups, scene
 * loads and template clones. Most order tests add components that write to the shared journal,
 * step the world by hand and compare the whole journal. The last part loads a table of broken
 * scenes and expects each to fail without touching the running one.
 */
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "platform/core/World.h"

using namespace iw;
using namespace iw::test;

namespace {

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerTestTypes();
    // The journal outlives each test, and entries left from the one before would break the exact
    // comparisons.
    journal().clear();
  }
  World world{std::string(IW_TEST_DIR) + "/fixtures/assets"};
  void frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) world.step(dt);
  }
  // The label goes in through nextLabel because awake already writes it inside addComponent. The
  // default is put back afterwards, so that a Recorder made elsewhere is not given this label.
  Recorder* rec(Entity* e, const std::string& label) {
    Recorder::nextLabel = label;
    auto* r = e->addComponent<Recorder>();
    Recorder::nextLabel = "r";
    return r;
  }
};

using Journal = std::vector<std::string>;

// Adds a Recorder in the middle of its own first update; the null check keeps it to one.
class Spawner : public Component {
 public:
  Recorder* made = nullptr;
  void update() override {
    if (!made) {
      Recorder::nextLabel = "late";
      made = entity().addComponent<Recorder>();
      Recorder::nextLabel = "r";
    }
  }
};

// Notes the frame number each time its routine goes on, so a test can tell whether two waits ended
// on different frames.
class Waiter : public Component {
 public:
  std::vector<std::pair<std::string, int64_t>> marks;
  Routine run() {
    marks.push_back({"begin", world().time().frameCount});
    co_await Wait{1.0f};
    marks.push_back({"after1s", world().time().frameCount});
    co_await NextFrame{};
    marks.push_back({"next", world().time().frameCount});
    co_await Wait{0.0f};
    marks.push_back({"zero", world().time().frameCount});
  }
};

// Writes each hook of a frame to the journal, and a timed call and a routine that fire every frame.
class FrameSteps : public Component {
 public:
  void fixedUpdate() override { journal().push_back("physics"); }
  void update() override { journal().push_back("update"); }
  void lateUpdate() override { journal().push_back("late"); }
  // Waits before it writes, so starting it adds nothing to the journal. It never ends by itself
  // and relies on the world to drop it with its component.
  Routine everyFrame() {
    for (;;) {
      co_await NextFrame{};
      journal().push_back("routine");
    }
  }
};

// A system that writes each of its calls to the journal under its name.
class JournalSystem : public WorldSystem {
 public:
  JournalSystem(std::string name, SystemPhase phase) : name_(std::move(name)), phase_(phase) {}
  SystemPhase phase() const override { return phase_; }
  void beginFrame() override { journal().push_back(name_ + ".begin"); }
  void physicsStep(float) override { journal().push_back(name_ + ".step"); }
  void render() override { journal().push_back(name_ + ".render"); }
  void endFrame() override { journal().push_back(name_ + ".end"); }
  void worldEnding() override { journal().push_back(name_ + ".ending"); }

 private:
  std::string name_;
  SystemPhase phase_;
};

}  // namespace

// The whole frame, systems and hooks together. Systems go by their phase, not by the order they
// were made in: input reads events before anything looks at them, physics steps before the
// updates, the GUI draws over the cameras.
TEST_F(WorldTest, OneFrameRunsSystemsByPhaseAroundTheComponentHooks) {
  // A world of its own instead of the fixture's, because the test has to destroy it while the
  // journal can still be read.
  auto w = std::make_unique<World>(std::string(IW_TEST_DIR) + "/fixtures/assets");
  // Made and added out of phase order, so the expected list can come only from sorting by phase.
  // The two input systems share a phase and must keep the order in which they were added.
  JournalSystem services("services", SystemPhase::Services), audio("audio", SystemPhase::Audio),
      gui("gui", SystemPhase::Gui), render("render", SystemPhase::Render), physics("physics", SystemPhase::Physics),
      input("input", SystemPhase::Input), input2("input2", SystemPhase::Input);
  for (WorldSystem* s : std::initializer_list<WorldSystem*>{&services, &audio, &gui, &render, &physics, &input, &input2})
    w->addSystem(*s, s->phase());
  Entity* e = w->createEntity("E");
  e->addComponent<FrameSteps>();
  // A first frame is run and thrown away, so the comparison sees one later frame alone.
  w->step(0.02f);
  journal().clear();
  // 0.02 s is one fixed step, so physics shows up exactly once.
  w->step(0.02f);
  // Each pass goes through all systems before the next pass begins. The components' fixedUpdate
  // comes before the systems' physicsStep, and update and lateUpdate fall between that step and
  // rendering.
  const Journal frame = {"input.begin",   "input2.begin", "physics.begin",  "render.begin",  "gui.begin",
                         "audio.begin",   "services.begin",
                         "physics",       "input.step",   "input2.step",    "physics.step",  "render.step",
                         "gui.step",      "audio.step",   "services.step",
                         "update",        "late",
                         "input.render",  "input2.render", "physics.render", "render.render", "gui.render",
                         "audio.render",  "services.render",
                         "input.end",     "input2.end",   "physics.end",    "render.end",    "gui.end",
                         "audio.end",     "services.end"};
  EXPECT_EQ(journal(), frame);
  // The world says once that it is going; a removed system hears nothing.
  w->removeSystem(&audio);
  journal().clear();
  // Must happen while the systems still exist. Locals are destroyed in reverse order, so without
  // this the systems would be gone before the world told them it was ending.
  w.reset();
  EXPECT_EQ(journal(), (Journal{"input.ending", "input2.ending", "physics.ending", "render.ending", "gui.ending",
                                "services.ending"}));
}

// Followers (cameras, health bars) read positions in the late step: it must come after every
// update, timed call and routine of the same frame, and physics before all of them.
TEST_F(WorldTest, FrameRunsPhysicsThenUpdateThenTimedCallsAndRoutinesThenLate) {
  Entity* e = world.createEntity("E");
  auto* f = e->addComponent<FrameSteps>();
  Recorder* timer = rec(e, "timer");
  f->startRoutine(f->everyFrame());
  // Uses up the timer's start and first update entries. Recorder writes update only once, so from
  // here on it adds nothing but pings.
  frames(1, 0.02f);
  // No delay and a period equal to the frame length give one ping in each frame.
  timer->invokeRepeating("Ping", 0.0f, 0.02f);
  journal().clear();
  frames(2, 0.02f);
  const Journal frame = {"physics", "update", "timer.ping", "routine", "late"};
  Journal both = frame;
  both.insert(both.end(), frame.begin(), frame.end());
  EXPECT_EQ(journal(), both);
}

TEST_F(WorldTest, HooksRunInOrderAndStartBeforeFirstUpdate) {
  Entity* e = world.createEntity("E");
  rec(e, "a");
  // awake and enable run inside addComponent; start waits for the next frame.
  EXPECT_EQ(journal(), (Journal{"a.awake", "a.enable"}));
  frames(1);
  EXPECT_EQ(journal(), (Journal{"a.awake", "a.enable", "a.start", "a.update"}));
}

TEST_F(WorldTest, ComponentCreatedDuringAFrameStartsBeforeItsFirstUpdate) {
  Entity* e = world.createEntity("E");
  auto* s = e->addComponent<Spawner>();
  frames(1);
  ASSERT_NE(s->made, nullptr);
  EXPECT_EQ(s->made->updates, 0);  // not updated in the frame it was made
  frames(1);
  // The first two entries come from the frame that made it, the last two from the frame after.
  EXPECT_EQ(journal(), (Journal{"late.awake", "late.enable", "late.start", "late.update"}));
}

TEST_F(WorldTest, ActivationFollowsParentsAndRunsEnableDisable) {
  Entity* parent = world.createEntity("P");
  Entity* child = world.createEntity("C", parent);
  parent->setActive(false);
  // Added while the parent is off, so even awake is held back until the whole chain up to the root
  // is active.
  rec(child, "c");
  EXPECT_TRUE(journal().empty());  // inactive parent: nothing wakes
  child->setActive(false);
  parent->setActive(true);
  EXPECT_TRUE(journal().empty());  // the child is still off itself
  child->setActive(true);
  EXPECT_EQ(journal(), (Journal{"c.awake", "c.enable"}));
  parent->setActive(false);
  // Switching the parent off disables the child's components but leaves the child's own flag on,
  // which is why activeSelf and activeInHierarchy differ below.
  EXPECT_EQ(journal().back(), "c.disable");
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
}

TEST_F(WorldTest, RemovalRunsDisableThenDestroyForChildrenAtEndOfFrame) {
  Entity* parent = world.createEntity("P");
  Entity* child = world.createEntity("C", parent);
  rec(parent, "p");
  rec(child, "c");
  frames(1);
  journal().clear();
  // A Ref turns false once its entity is gone, so it can be tested after the removal, where a
  // plain pointer would dangle.
  Ref<Entity> childRef(child);
  world.destroy(parent);
  EXPECT_TRUE(childRef);  // still there until the frame ends
  frames(1);
  EXPECT_FALSE(childRef);
  // The whole subtree is disabled before anything in it is destroyed, parent first in both passes.
  EXPECT_EQ(journal(), (Journal{"p.disable", "c.disable", "p.destroy", "c.destroy"}));
}

TEST_F(WorldTest, HooksNotDeclaredAreNotCalled) {
  const TypeInfo* t = TypeRegistry::get().find("Plain");
  ASSERT_NE(t, nullptr);
  // The mask has a bit for each hook a type overrides. Plain overrides none, so the world has no
  // reason to call it.
  EXPECT_EQ(t->hooks, 0u);
  EXPECT_NE(TypeRegistry::get().find("Recorder")->hooks & kHookUpdate, 0u);
}

TEST_F(WorldTest, TimedCallsWaitAtTimeScaleZeroAndDropWithTheirComponent) {
  Entity* e = world.createEntity("E");
  Recorder* r = rec(e, "r");
  r->invoke("Ping", 0.5f);
  frames(20);  // 0.33 s
  EXPECT_EQ(r->calls, 0);
  world.setTimeScale(0);
  // Two seconds of real time, far more than the call still needs, but none of it counts at scale
  // zero.
  frames(120);
  EXPECT_EQ(r->calls, 0);
  world.setTimeScale(1);
  // 20 + 12 frames make 32/60, about 0.53 s of game time, just past the 0.5 s asked for.
  frames(12);
  EXPECT_EQ(r->calls, 1);

  r->invokeRepeating("Ping", 0.1f, 0.1f);
  frames(31);  // about 0.5 s: 5 calls
  // 31 frames are about 0.52 s, so pings fall at 0.1, 0.2, 0.3, 0.4 and 0.5 s; with the single
  // earlier call that makes 6.
  EXPECT_EQ(r->calls, 6);
  // At the removal both this call and the repeating one are still pending. Either would write a
  // ping after r.destroy if it survived.
  r->invoke("Ping", 0.1f);
  world.destroy(e);
  frames(30);  // nothing reaches a removed component
  EXPECT_EQ(journal().back(), "r.destroy");
}

TEST_F(WorldTest, RoutinesWaitInGameTimeAlwaysEndOnALaterFrameAndStopWithTheirComponent) {
  Entity* e = world.createEntity("E");
  auto* w = e->addComponent<Waiter>();
  frames(1);
  w->startRoutine(w->run());
  // startRoutine runs the body at once, up to its first wait.
  ASSERT_EQ(w->marks.size(), 1u);
  const int64_t f0 = w->marks[0].second;
  world.setTimeScale(0);
  frames(100);
  EXPECT_EQ(w->marks.size(), 1u);  // game time stands still
  world.setTimeScale(1);
  // 59 frames are about 0.983 s, just short of the 1 s wait.
  frames(59);
  EXPECT_EQ(w->marks.size(), 1u);
  // The wait may end on the 60th or the 61st frame, depending on rounding. In the first case the
  // next mark is already there as well, hence "at least 2" below.
  frames(2);
  ASSERT_GE(w->marks.size(), 2u);
  frames(3);
  ASSERT_EQ(w->marks.size(), 4u);
  EXPECT_GT(w->marks[2].second, w->marks[1].second);
  EXPECT_GT(w->marks[3].second, w->marks[2].second);  // a zero wait still ends on a later frame
  EXPECT_GT(w->marks[1].second, f0);

  auto* w2 = e->addComponent<Waiter>();
  w2->startRoutine(w2->run());
  // Removes the component alone and leaves its entity alive. The routine uses the component's
  // members, so going on with it would touch a removed object.
  world.destroy(w2);
  frames(120);  // its routine went with it; nothing crashes
  SUCCEED();
}

TEST_F(WorldTest, DeactivatingStopsRoutines) {
  Entity* e = world.createEntity("E");
  auto* w = e->addComponent<Waiter>();
  w->startRoutine(w->run());
  e->setActive(false);
  // Switching back on does not revive the routine: 120 frames are 2 s, twice its first wait, and
  // still only the opening mark is there.
  e->setActive(true);
  frames(120);
  EXPECT_EQ(w->marks.size(), 1u);
}

TEST_F(WorldTest, FrameTimeIsCappedAndPhysicsStepsAreFixed) {
  struct Counter : Component {
    int steps = 0;
    void fixedUpdate() override { ++steps; }
  };
  Entity* e = world.createEntity("E");
  auto* c = e->addComponent<Counter>();
  world.step(5.0f);  // a stall: counts as 0.1 s
  EXPECT_FLOAT_EQ(world.time().deltaTime, 0.1f);
  // 0.1 s of capped time holds five fixed steps of 0.02 s.
  EXPECT_EQ(c->steps, 5);
  world.setTimeScale(0);
  world.step(0.1f);
  EXPECT_EQ(c->steps, 5);
  // At scale zero game time stops and no physics runs, while the unscaled time still shows the
  // frame's real length.
  EXPECT_FLOAT_EQ(world.time().deltaTime, 0);
  EXPECT_FLOAT_EQ(world.time().unscaledDeltaTime, 0.1f);
}

// A stall is capped; a steady low frame rate is the frame rate and plays at real speed.
TEST_F(WorldTest, SteadySlowFramesKeepRealTime) {
  struct Counter : Component {
    int steps = 0;
    void fixedUpdate() override { ++steps; }
  };
  auto* c = world.createEntity("E")->addComponent<Counter>();
  // Quick frames first, so that the 0.5 s frame stands out as a hitch and is capped.
  for (int i = 0; i < 10; ++i) world.step(1.0f / 60);
  world.step(0.5f);  // one hitch among quick frames
  EXPECT_FLOAT_EQ(world.time().unscaledDeltaTime, 0.1f);
  const double before = world.time().gameTimeExact;
  const int stepsBefore = c->steps;
  // 80 frames of 0.125 s are 10 s, or 500 fixed steps. A frame capped at 0.1 s loses 0.025 s, so
  // the 0.1 s tolerance leaves room for about four capped frames before the rate is accepted; 5
  // steps are the same 0.1 s.
  for (int i = 0; i < 80; ++i) world.step(0.125f);  // 8 fps for 10 s
  // The first few slow frames are still taken for stalls; after that every frame counts in full.
  EXPECT_FLOAT_EQ(world.time().unscaledDeltaTime, 0.125f);
  EXPECT_NEAR(world.time().gameTimeExact - before, 10.0, 0.1);
  EXPECT_NEAR(c->steps - stepsBefore, 500, 5);
  world.step(3.0f);  // a stall while slow: capped at the longest frame that counts in full
  // One and a half times the steady 0.125 s, not the 0.1 s that applied among quick frames.
  EXPECT_FLOAT_EQ(world.time().unscaledDeltaTime, 0.1875f);
  world.step(0.5f);  // below 4 fps it is slow motion again
  EXPECT_LE(world.time().unscaledDeltaTime, 0.25f);
}

TEST_F(WorldTest, TransformsComposeThroughParents) {
  Entity* p = world.createEntity("P");
  Entity* c = world.createEntity("C", p);
  p->setPosition({10, 0, 0});
  p->setEulerAngles({0, 90, 0});
  c->setLocalPosition({0, 0, 2});
  const vec3 w = c->position();
  // The parent's yaw of 90 degrees turns the child's local +z into world +x, so 2 ahead of x = 10
  // is x = 12.
  EXPECT_NEAR(w.x, 12, 1e-4);
  EXPECT_NEAR(w.z, 0, 1e-4);
  c->setParent(nullptr);  // keeps the world pose
  EXPECT_NEAR(c->position().x, 12, 1e-4);
  EXPECT_NEAR(c->forward().x, 1, 1e-4);
  const uint64_t before = c->transformStamp();
  c->translate({1, 0, 0});
  // The stamp has to grow with a move; comparing it with an earlier value shows that the pose has
  // changed.
  EXPECT_GT(c->transformStamp(), before);
}

TEST_F(WorldTest, FindByTagPathAndType) {
  Entity* canvas = world.createEntity("Canvas");
  Entity* hud = world.createEntity("HUD", canvas);
  Entity* timer = world.createEntity("Timer", hud);
  timer->tag = "Clock";
  rec(timer, "t");
  EXPECT_EQ(world.find("Canvas/HUD/Timer"), timer);
  EXPECT_EQ(world.findWithTag("Clock"), timer);
  hud->setActive(false);
  EXPECT_EQ(world.findWithTag("Clock"), nullptr);  // active entities only
  EXPECT_EQ(world.find("Canvas/HUD/Timer"), timer);  // paths find inactive ones too
  // The Recorder sits under the inactive HUD. Without the flag the look-up skips it, as the tag
  // look-up does.
  EXPECT_EQ(world.findComponent<Recorder>(), nullptr);
  EXPECT_NE(world.findComponent<Recorder>(true), nullptr);
}

TEST_F(WorldTest, SceneLoadRequestedInAStepIsAppliedAfterIt) {
  world.setBuildList({"Fixture", "Second"});
  world.loadSceneNow("Fixture");
  // Asks for the other scene from inside an update, when replacing the tree at once would remove
  // the component that is running.
  struct Loader : Component {
    bool asked = false;
    std::string sceneAfterAsk;
    void update() override {
      if (asked) return;
      asked = true;
      world().loadScene("Second");
      sceneAfterAsk = world().activeScene().name;
    }
  };
  Entity* e = world.createEntity("L");
  auto* l = e->addComponent<Loader>();
  world.step(1.0f / 60);
  // One step is enough: the load is applied before step returns. Loader is gone by then, so its
  // pointer must not be read.
  EXPECT_EQ(world.activeScene().name, "Second");
  (void)l;  // removed with the old scene
  EXPECT_EQ(world.find("L"), nullptr);
  EXPECT_NE(world.find("SecondRoot"), nullptr);
}

TEST_F(WorldTest, SceneLoadKeepsMarkedEntitiesAndRemovesTheRest) {
  world.loadSceneNow("Fixture");
  Entity* keep = world.createEntity("Keeper");
  rec(keep, "k");
  world.keepAcrossLoads(keep);
  world.loadScene("Second");
  world.loadScene("Fixture");
  // The same address shows that the entity itself was carried over and not built again.
  EXPECT_EQ(world.find("Keeper"), keep);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "k.destroy"), 0);
}

TEST_F(WorldTest, BackgroundReloadAppliesAFewFramesLater) {
  world.setBuildList({"Fixture"});
  world.loadSceneNow("Fixture");
  Entity* marker = world.createEntity("Marker");
  Ref<Entity> ref(marker);
  // The count is in frames: the old scene lasts through two and is replaced in the third.
  world.reloadActiveSceneInBackground(3);
  frames(2);
  EXPECT_TRUE(ref);  // the old scene runs on
  frames(1);
  // The scene comes back under the same name, so the lost marker, which is not in the scene file,
  // is what proves the reload.
  EXPECT_FALSE(ref);
  EXPECT_EQ(world.activeScene().name, "Fixture");
}

TEST_F(WorldTest, SceneFileFieldsAndReferences) {
  world.loadSceneNow("Fixture");
  Entity* holder = world.find("Holder");
  ASSERT_NE(holder, nullptr);
  auto* p = holder->getComponent<Plain>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->number, 7);
  EXPECT_FLOAT_EQ(p->ratio, 0.5f);
  EXPECT_EQ(p->words, "ahoy");
  EXPECT_TRUE(p->flag);
  EXPECT_FLOAT_EQ(p->where.y, 2);
  // The file's colour channels are bytes scaled to 0..1, so 0x80 becomes 128/255, about 0.502.
  EXPECT_FLOAT_EQ(p->tint.g, 0x80 / 255.0f);
  EXPECT_EQ(p->other.get(), world.find("Holder/Child"));
  ASSERT_TRUE(p->recorder);
  // The label comes from the file and replaces the default "r" the Recorder was made with.
  EXPECT_EQ(p->recorder->label, "loaded");
  EXPECT_EQ(p->numbers, (std::vector<int32_t>{1, 2, 3}));
  ASSERT_EQ(p->others.size(), 2u);
  // An entity may refer to itself, and references inside a list of records, checked last, resolve
  // the same way.
  EXPECT_EQ(p->others[1].get(), holder);
  ASSERT_TRUE(p->prefab);
  auto* stages = holder->getComponent<StageList>();
  ASSERT_EQ(stages->stages.size(), 2u);
  EXPECT_EQ(stages->stages[1].title, "two");
  EXPECT_EQ(stages->stages[1].marks[0].get(), world.find("Holder/Child"));
}

TEST_F(WorldTest, TemplateClonesKeepStableNamesAndInternalReferences) {
  auto t = world.loadTemplate("Crate");
  // Yaw 90 turns the clone's forward to +x, which the check on forward().x reads back.
  Entity* a = world.instantiate(*t, vec3(5, 0, 0), quatFromEuler({0, 90, 0}));
  Entity* b = world.instantiate(*t, vec3(-5, 0, 0), quat(1, 0, 0, 0));
  EXPECT_EQ(a->name, "Crate(Clone)");
  EXPECT_EQ(b->name, "Crate(Clone)");
  EXPECT_NEAR(a->position().x, 5, 1e-5);
  EXPECT_NEAR(a->forward().x, 1, 1e-5);
  auto* pa = a->getComponent<Plain>();
  ASSERT_NE(pa, nullptr);
  // A reference inside the template points into the clone, not into the stored tree.
  EXPECT_EQ(pa->other.get(), a->find("Lid"));
  // Both clones have a Lid, so a reference resolved by name across the world could land in the
  // wrong one.
  EXPECT_NE(pa->other.get(), b->find("Lid"));
  // Cloning a live entity copies its current values.
  pa->number = 99;
  // The source is now a live entity, not the template, and the reference must again move to the
  // copy's own Lid.
  Entity* c = world.instantiate(*a, vec3(0), quat(1, 0, 0, 0));
  EXPECT_EQ(c->getComponent<Plain>()->number, 99);
  EXPECT_EQ(c->getComponent<Plain>()->other.get(), c->find("Lid"));
}

// A scene to load and a piece of the error text it must give. The scene's name must appear in the
// error too.
struct BadCase {
  const char* file;
  const char* message;
};

class BrokenScenes : public WorldTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BrokenScenes, FailAtLoadWithOneClearMessage) {
  world.loadSceneNow("Fixture");
  Entity* before = world.find("Holder");
  try {
    world.loadSceneNow(GetParam().file);
    // FAIL leaves the test at once, so a scene that loads by mistake is reported here and nowhere
    // else.
    FAIL() << "loaded a broken scene";
  } catch (const LoadError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(GetParam().file), std::string::npos) << e.what();
  }
  // The same pointer as before means the load failed before anything of the old scene was taken
  // down.
  EXPECT_EQ(world.find("Holder"), before);  // the running scene is untouched
}

// Messages are matched literally, so the misspelled 'nubmer' and 'titel' must stay as they are in
// the scene files. The scene name becomes the test's name, so it has to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenScenes,
    ::testing::Values(BadCase{"BadJson", "not valid JSON"},
                      BadCase{"BadUnknownComponent", "entity 'Boat': unknown component 'Rudder'"},
                      BadCase{"BadUnknownField", "component 'Plain': unknown field 'nubmer'"},
                      BadCase{"BadWrongType", "field 'number': expected int, found text"},
                      BadCase{"BadDangling", "field 'other': dangling reference 'nowhere'"},
                      BadCase{"BadMissingTemplate", "template 'NoSuchCrate' could not be loaded"},
                      BadCase{"BadRecordField", "field 'stages': [0]: unknown field 'titel' in record Stage"},
                      BadCase{"BadVector", "field 'where': expected vector3"},
                      BadCase{"BadDuplicateId", "duplicate id 'x'"},
                      BadCase{"Missing", "cannot open file"}),
    [](const auto& info) { return std::string(info.param.file); });
