// The free-mode track builder: sockets, the out-of-track watch, the ramp editor, the held
// track, the checkpoints and the free mode's answer to combat reports.
#include <gtest/gtest.h>

#include <cmath>

#include "game/GameTypes.h"
#include "game/combat/CombatReports.h"
#include "game/freemode/AdditionalWorks.h"
#include "game/freemode/CheckPoint.h"
#include "game/freemode/CustomizedRampHolder.h"
#include "game/freemode/FirstTrack.h"
#include "game/freemode/FreeModeTrack.h"
#include "game/freemode/RampDeck.h"
#include "game/freemode/TrackCode.h"
#include "game/freemode/TrackSocketHolder.h"
#include "game/level/Free_Mode_GameManager.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/Store.h"
#include "platform/ui/Graphic.h"
#include "platform/vehicle/BoatController.h"

using namespace iw;

namespace {

// Expected socket positions are built from this through tilted(), so it must match the distance
// between the two sockets of the Track_Ramp template.
constexpr float kPiece = 10;  // length of a ramp piece, socket to socket

// Steps a bare world by hand, without a game session. A test either loads a real scene with load()
// or builds just the entities it needs, then moves them and checks the state after a known number
// of frames.
class FreeMode : public ::testing::Test {
 protected:
  void SetUp() override {
    registerAllTypes();
    world.setStore(&store);
    world.addSystem(physics, SystemPhase::Physics);
    // The order sets the build indices, counted from 0. FreeModeScene must stay third, because
    // Done() is expected to load index 2.
    world.setBuildList({"MainMenu", "GamePlay", "FreeModeScene", "RampEditor"});
  }

  void frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) world.step(dt);
  }
  void load(const std::string& scene) {
    world.loadSceneNow(scene);
    // One step after the load lets the scene's components run a frame before a test reads them.
    frames(1);
  }

  // A boat that only stands where it is put.
  BoatController* boat(vec3 pos, const std::string& tag = "Player") {
    Entity* e = world.createEntity("Boat");
    e->tag = tag;
    e->setPosition(pos);
    auto* body = e->addComponent<Rigidbody>();
    // Kinematic and without gravity, so physics steps leave the boat alone and its distance to a
    // piece or gate depends only on the test's setPosition() calls.
    body->setUseGravity(false);
    body->setIsKinematic(true);
    return e->addComponent<BoatController>();
  }
  // Stands in for a ramp piece where only the origin matters, as in the distance check of IsOut().
  Entity* point(vec3 pos) {
    Entity* e = world.createEntity("Piece");
    e->setPosition(pos);
    return e;
  }

  // Looked up on each call because a scene load replaces the editor, so a reference taken before a
  // load must not be used after it. The result is dereferenced unchecked: RampEditor has to be
  // loaded first.
  AdditionalWorks& editor() { return *world.findComponent<AdditionalWorks>(); }
  // Reads the widget's own flag, not that of its parents, and needs a path that exists in the
  // loaded scene.
  bool shown(const char* path) { return world.find(path)->activeSelf(); }

  // The order of these three matters. The world is given a pointer to the store and the physics
  // system is built on the world, so destruction in reverse order takes down physics first, then
  // the world, then the store.
  Store store;
  World world;
  PhysicsSystem physics{world};
};

// The step from a piece's near socket to its far one at a given pitch. For -30 degrees it is about
// (0, 5, 8.66), so negative pitches climb. Divided by kPiece it becomes the piece's unit forward
// direction.
vec3 tilted(float degrees) { return quatFromEuler(vec3(degrees, 0, 0)) * vec3(0, 0, kPiece); }

// Compares each axis on its own with a tolerance, since rotated positions carry rounding errors
// and would fail an exact comparison.
void expectNear(vec3 a, vec3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

TEST_F(FreeMode, SocketsChainPiecesEndToEndAndAnUnsetSocketIsTheOrigin) {
  auto tmpl = world.loadTemplate("Track_Ramp");
  const vec3 at(3, -1, 20);
  Entity* piece = world.instantiate(*tmpl, at, quatFromEuler(vec3(-30, 0, 0)));
  auto* socket = piece->getComponent<TrackSocketHolder>();
  ASSERT_NE(socket, nullptr);
  expectNear(socket->GetPrevPosition(), at);
  // With the piece at (3, -1, 20) and a pitch of -30, the far socket lies near (3, 4, 28.66).
  expectNear(socket->getNextPostion(), at + tilted(-30));
  EXPECT_GT(socket->getNextPostion().y, at.y) << "a negative pitch lifts the far end";

  auto* bare = world.createEntity("Bare")->addComponent<TrackSocketHolder>();
  // Moved off the origin so that a zero result can only come from the unset sockets and not from
  // the entity's own position.
  world.find("Bare")->setPosition(vec3(5, 5, 5));
  expectNear(bare->getNextPostion(), vec3(0));
  expectNear(bare->GetPrevPosition(), vec3(0));
}

// IsOut() is called directly and no frame is stepped, so each answer follows from the positions
// set just before it.
TEST_F(FreeMode, OutOfTrackIsMeasuredFromPieceOrigins) {
  auto* track = world.createEntity("Track")->addComponent<FirstTrack>();
  EXPECT_TRUE(track->IsOut()) << "no watched vehicle";
  BoatController* car = boat(vec3(0, 0, 0));
  track->car = car;
  EXPECT_TRUE(track->IsOut()) << "an empty list";

  Entity* far = point(vec3(100, 0, 0));
  Entity* near = point(vec3(13, 0, 0));
  // The far piece comes first, so a check that stopped at the first entry would wrongly report the
  // boat as out.
  track->AllTracks = {far, near};
  EXPECT_FALSE(track->IsOut()) << "exactly 13 units is inside";
  near->setPosition(vec3(0, 13.01f, 0));
  EXPECT_TRUE(track->IsOut());
  // The square root of 36 + 64 + 81 is 13.45. Leaving out any one axis would bring the distance
  // under 13, so this shows that all three are counted.
  near->setPosition(vec3(6, 8, 9));  // 13.45 away
  EXPECT_TRUE(track->IsOut());
  world.destroyImmediate(far);  // a removed piece is skipped, not read
  // The boat is now 9 units from the remaining piece. The list still has two entries, the first of
  // them referring to the destroyed entity.
  car->entity().setPosition(vec3(6, 8, 0));
  EXPECT_FALSE(track->IsOut());
}

TEST_F(FreeMode, WatchShowsTheCountDownAfterFifteenSecondsAndEndsThreeLater) {
  const float dt = 0.0625f;  // exact in binary: 240 frames are 15 s
  auto* track = world.createEntity("Track")->addComponent<FirstTrack>();
  track->CountDownTemplate = {world.loadTemplate("Track_CountDown"), "Track_CountDown"};
  // The only piece is the track's own entity at the origin. The boat at z = 50 is therefore well
  // beyond the 13 unit limit.
  track->AllTracks = {&track->entity()};
  BoatController* car = boat(vec3(0, 0, 50));
  track->car = car;
  // Armed by hand here; in the free mode scene the watch starts when the boat drives onto the
  // track.
  track->InGamePlay = true;

  frames(240, dt);
  EXPECT_FLOAT_EQ(track->Count, 15);
  EXPECT_FALSE(track->CountDownObj) << "never in the frame that reaches 15";
  // Frame 241 takes the count past 15. The limit has to be exceeded, not just reached, and the
  // same frame already adds its dt to the countdown.
  frames(1, dt);
  ASSERT_TRUE(track->CountDownObj);
  EXPECT_FLOAT_EQ(track->CountDownTime, dt) << "timed from the frame that made it";
  // With the frame that made the clone this is 48 frames of 0.0625 s, exactly 3 s. Again reaching
  // the limit is not enough, and the next frame ends the watch.
  frames(47, dt);
  EXPECT_FLOAT_EQ(track->CountDownTime, 3);
  EXPECT_TRUE(track->CountDownObj);
  // A separate reference to the clone, so the check below sees the entity itself destroyed and not
  // merely the component's field cleared.
  Ref<Entity> clone = track->CountDownObj;
  frames(1, dt);
  EXPECT_FALSE(clone) << "destroyed at once";
  EXPECT_FALSE(track->InGamePlay);
  EXPECT_EQ(track->Count, 0);
  EXPECT_EQ(track->CountDownTime, 0);
  frames(100, dt);
  EXPECT_EQ(track->Count, 0) << "the watch stays off";

  // Back on the track during the countdown: clone gone and both timers zero; leaving again
  // starts the 15 seconds from nothing.
  track->InGamePlay = true;
  // Frame 241 makes the clone and nine more follow, so the countdown stands at 0.625 s and is far
  // from its end.
  frames(250, dt);
  ASSERT_TRUE(track->CountDownObj);
  clone = track->CountDownObj;
  // Five units from the piece's origin, which is back inside the limit.
  car->entity().setPosition(vec3(0, 0, 5));
  frames(1, dt);
  EXPECT_FALSE(clone);
  EXPECT_EQ(track->Count, 0);
  EXPECT_EQ(track->CountDownTime, 0);
  car->entity().setPosition(vec3(0, 0, 50));
  frames(10, dt);
  EXPECT_FLOAT_EQ(track->Count, 10 * dt);

  // Game time scale 0 freezes the watch.
  world.setTimeScale(0);
  frames(10, dt);
  EXPECT_FLOAT_EQ(track->Count, 10 * dt);
}

TEST_F(FreeMode, EditorStartsWithTheBaseAndTiltsInFifteenDegreeSteps) {
  // A different value beforehand, so the 2 read below must have been written by the editor scene.
  store.setInt("SelectedModeIndex", 0);
  load("RampEditor");
  AdditionalWorks& ed = editor();
  FirstTrack& root = *ed.FirstTrack;
  EXPECT_EQ(store.getInt("SelectedModeIndex"), 2);
  EXPECT_EQ(ed.MaxTrackLimit, 30);
  EXPECT_EQ(root.TracksLenth, 1);
  ASSERT_EQ(root.AllTracks.size(), 1u);
  EXPECT_EQ(root.AllTracks[0].get(), &root.entity());
  EXPECT_FALSE(shown("Canvas/Minus")) << "flat to begin with";

  // Twelve presses of 15 degrees make the full 180. Plus stays visible through press 11 and goes
  // at 12, while Minus appears with the first press.
  for (int i = 1; i <= 12; ++i) {
    ed.Plus();
    EXPECT_EQ(ed.level(), i);
    EXPECT_EQ(shown("Canvas/Plus"), i < 12) << "press " << i;
    EXPECT_TRUE(shown("Canvas/Minus"));
  }
  expectNear(root.entity().forward(), vec3(0, 0, -1));  // -180 degrees
  expectNear(root.entity().up(), vec3(0, -1, 0));
  // The limit is kept by Plus() itself and not only by hiding its button: a thirteenth call
  // changes nothing.
  ed.Plus();
  EXPECT_EQ(ed.level(), 12);
  EXPECT_FALSE(shown("Canvas/Plus"));

  ed.Minus();
  EXPECT_TRUE(shown("Canvas/Plus"));
  expectNear(root.entity().forward(), tilted(-165) / kPiece);
  // One Minus() has already been made, so eleven more bring the level from 11 to 0.
  for (int i = 0; i < 11; ++i) ed.Minus();
  EXPECT_EQ(ed.level(), 0);
  EXPECT_FALSE(shown("Canvas/Minus"));
  ed.Minus();
  EXPECT_EQ(ed.level(), 0);
  EXPECT_FALSE(shown("Canvas/Minus"));
  expectNear(root.entity().forward(), vec3(0, 0, 1));
  expectNear(root.entity().up(), vec3(0, 1, 0));
}

TEST_F(FreeMode, AttachedPieceSitsOnTheFarSocketWithItsPredecessorsTilt) {
  load("RampEditor");
  AdditionalWorks& ed = editor();
  FirstTrack& root = *ed.FirstTrack;
  Entity* base = &root.entity();
  ed.Plus();
  ed.Plus();
  ed.Minus();  // both tilt buttons shown, tilt -15
  ed.AttachAnOther();
  Entity* first = ed.Ramp.get();
  // Ramp refers to the piece being edited. After an attach that is the new piece, so the tilt
  // buttons no longer act on the base.
  ASSERT_NE(first, base);
  EXPECT_EQ(first->parent(), base);
  EXPECT_NE(first->getComponent<TrackSocketHolder>(), nullptr);
  // The base is at -15 degrees, so the new piece starts about 2.59 higher and 9.66 further along
  // than the base.
  expectNear(first->position(), base->position() + tilted(-15));
  expectNear(first->forward(), base->forward());
  EXPECT_EQ(ed.level(), 1) << "the tilt carries over";
  EXPECT_TRUE(shown("Canvas/Plus"));
  EXPECT_TRUE(shown("Canvas/Minus"));
  expectNear(world.find("CamTarget")->position(), first->position());

  // Tilting the new piece moves neither the base nor the socket it sits on.
  ed.Plus();
  ed.AttachAnOther();
  Entity* second = ed.Ramp.get();
  // The extra Plus() took the first piece to -30 before the second was attached, so the second
  // sits on the socket's tilted position.
  expectNear(second->position(), first->position() + tilted(-30));
  expectNear(base->forward(), tilted(-15) / kPiece);
  // TracksLenth counts the pieces standing: base, first and second. It is not the size of the list
  // below, which happens to be 3 for a different reason.
  EXPECT_EQ(root.TracksLenth, 3);
  // The base is listed twice (at the start and as the first attach's predecessor); the newest
  // piece is never listed.
  ASSERT_EQ(root.AllTracks.size(), 3u);
  EXPECT_EQ(root.AllTracks[1].get(), base);
  EXPECT_EQ(root.AllTracks[2].get(), first);
}

TEST_F(FreeMode, AttachButtonDisappearsAtThirtyPieces) {
  load("RampEditor");
  AdditionalWorks& ed = editor();
  // The base counts as a piece, so 28 attaches give 29 and leave room for one more.
  for (int i = 0; i < 28; ++i) ed.AttachAnOther();
  frames(1);
  EXPECT_EQ(ed.FirstTrack->TracksLenth, 29);
  EXPECT_TRUE(shown("Canvas/Attach"));
  ed.AttachAnOther();  // the 29th attach
  EXPECT_EQ(ed.FirstTrack->TracksLenth, 30);
  EXPECT_TRUE(shown("Canvas/Attach")) << "hidden by the next per-frame pass";
  frames(1);
  EXPECT_FALSE(shown("Canvas/Attach"));
  frames(5);
  EXPECT_FALSE(shown("Canvas/Attach")) << "nothing shows it again";

  // Restart throws the unfinished track away.
  world.runAsStep([&] { editor().Restart(); });
  frames(1);
  // The editor is looked up again because Restart() replaced the scene; the reference taken at the
  // top of the test belongs to the old one.
  EXPECT_EQ(editor().FirstTrack->TracksLenth, 1);
  EXPECT_EQ(world.findComponents<TrackSocketHolder>().size(), 1u);
  EXPECT_TRUE(shown("Canvas/Attach"));
}

TEST_F(FreeMode, DoneMarksTheFinishAndTheHeldTrackIsDrivenInTheFreeMode) {
  store.setInt("Seleced_Vehicle_cars", -1);
  load("RampEditor");
  AdditionalWorks& ed = editor();
  ed.Plus();
  for (int i = 0; i < 4; ++i) ed.AttachAnOther();
  Entity* last = ed.Ramp.get();
  auto* finish = last->getComponentInChildren<CheckPoint>();
  ASSERT_NE(finish, nullptr);
  EXPECT_EQ(finish->type, CheckPointType::Score);
  // Held as a Ref because the track outlives the editor scene. The editor itself does not, so its
  // members must not be read after Done().
  Ref<Entity> track = &ed.FirstTrack->entity();
  // Run as a step so that the scene change requested by Done() has taken place when the call
  // returns; the active scene is checked straight afterwards.
  world.runAsStep([&] { ed.Done(); });
  EXPECT_EQ(finish->type, CheckPointType::LastPoint);
  EXPECT_EQ(world.activeScene().name, "FreeModeScene") << "build index 2";

  CustomizedRampHolder* holder = CustomizedRampHolder::instance;
  ASSERT_NE(holder, nullptr);
  ASSERT_TRUE(track);
  EXPECT_EQ(holder->GetLastRamp(), track.get());
  EXPECT_EQ(track->parent(), &holder->entity());
  // Attached pieces all hang directly under the base instead of under each other, which is why the
  // count grows by one per attach.
  EXPECT_EQ(track->childCount(), 4u + 10u);  // the four pieces beside the base's own parts
  frames(1);
  // The free mode shows the held track instead of its own and watches the player's boat on it.
  auto* fm = world.findComponent<FreeModeTrack>();
  ASSERT_NE(fm, nullptr);
  EXPECT_TRUE(fm->showingCustomTrack());
  EXPECT_TRUE(track->activeInHierarchy());
  EXPECT_FALSE(world.find("Track")->activeSelf()) << "the scene's own track is hidden";
  FirstTrack* ft = track->getComponent<FirstTrack>();
  ASSERT_EQ(fm->track(), ft);
  ASSERT_NE(Free_Mode_GameManager::instance, nullptr);
  EXPECT_EQ(ft->car.get(), Free_Mode_GameManager::instance->playerVehicle()->getComponent<BoatController>());
  EXPECT_FALSE(ft->InGamePlay) << "the boat starts away from the track";
  // About 2.2 units from the base's origin, so inside the 13 units that count as on the track.
  ft->car->entity().setPosition(track->position() + vec3(0, 1, 2));
  frames(2);
  EXPECT_TRUE(ft->InGamePlay) << "driving onto the track starts the watch";

  // A second visit builds a second track; the first stays under the holder, inactive.
  load("RampEditor");
  // Loading the editor puts the held track away, so it doesn't appear beside the one being built.
  EXPECT_FALSE(track->activeSelf());
  EXPECT_EQ(CustomizedRampHolder::instance, holder) << "the scene's own holder gave way";
  AdditionalWorks& ed2 = editor();
  ed2.AttachAnOther();
  Ref<Entity> second = &ed2.FirstTrack->entity();
  world.runAsStep([&] { ed2.Done(); });
  frames(1);
  EXPECT_EQ(holder->GetLastRamp(), second.get());
  EXPECT_TRUE(holder->AnyCustomRampExists());
  ASSERT_TRUE(track);
  EXPECT_EQ(track->parent(), &holder->entity());
  EXPECT_FALSE(track->activeSelf());
  EXPECT_TRUE(second->activeInHierarchy());
}

TEST_F(FreeMode, SavedTracksAreListedAndRiddenInTheFreeMode) {
  store.setInt("Seleced_Vehicle_cars", -1);
  // A slot holds a name, a bar and the code of the tilt levels. The levels 1, 2, 0 stand for
  // pitches of -15, -30 and 0 degrees.
  store.setString("SavedTrack0", "BIG JUMP|" + trackcode::encode({1, 2, 0}));
  store.setString("SavedTrack1", "BROKEN|RT0000");  // a damaged slot is no row
  store.setString("SavedTrack3", "FLAT|" + trackcode::encode({0}));
  load("FreeModeScene");
  auto* list = world.findComponent<SavedTrackList>();
  auto* fm = world.findComponent<FreeModeTrack>();
  ASSERT_NE(list, nullptr);
  ASSERT_NE(fm, nullptr);
  Entity* own = world.find("Track");
  FirstTrack* ownTrack = own->getComponent<FirstTrack>();
  EXPECT_EQ(fm->track(), ownTrack);

  list->Open();
  // Slots 0 and 3 are usable, 1 is damaged and 2 is absent. Rows are filled without gaps, so slot
  // 3 appears in the second row.
  EXPECT_EQ(list->shownCount(), 2);
  EXPECT_EQ(world.time().timeScale, 0.0f) << "the game waits while the list is up";
  Entity* row0 = list->Rows[0].get();
  EXPECT_EQ(row0->find("Clip/Name")->getComponent<ui::Text>()->text, "BIG JUMP");
  EXPECT_EQ(row0->find("Clip/Pieces")->getComponent<ui::Text>()->text, "3 PIECES");
  EXPECT_EQ(list->Rows[1]->find("Clip/Name")->getComponent<ui::Text>()->text, "FLAT");
  EXPECT_FALSE(list->Rows[2]->activeSelf());
  EXPECT_FALSE(list->RideRow(2)) << "no track in that row";
  // Levels run from 0 to 12, as in the editor. A refused ride leaves the current track in place,
  // which is checked after these calls.
  EXPECT_FALSE(fm->RideTilts({13})) << "no such tilt";
  EXPECT_FALSE(fm->RideTilts({}));
  EXPECT_EQ(fm->track(), ownTrack);

  Entity* boatEntity = Free_Mode_GameManager::instance->playerVehicle();
  const vec3 start = boatEntity->position();
  // Moved away first, so that finding the boat at its start again proves that the ride put it
  // back.
  boatEntity->setPosition(start + vec3(40, 0, 40));
  ASSERT_TRUE(list->RideRow(0));
  EXPECT_EQ(world.time().timeScale, 1.0f);
  EXPECT_FALSE(list->Panel->activeSelf());
  EXPECT_TRUE(fm->showingSavedTrack());
  EXPECT_FALSE(own->activeSelf());
  expectNear(boatEntity->position(), start);
  FirstTrack* ft = fm->track();
  ASSERT_NE(ft, nullptr);
  ASSERT_NE(ft, ownTrack);
  EXPECT_EQ(ft->car.get(), boatEntity->getComponent<BoatController>());
  EXPECT_EQ(ft->TracksLenth, 3);
  EXPECT_EQ(ft->AllTracks.size(), 2u) << "every piece but the newest, as the editor leaves it";
  // Chained as the editor chains them, from where the scene's own track stands.
  std::vector<Entity*> pieces{&ft->entity()};
  // The base's children also include its own parts; only those with sockets are pieces.
  for (const auto& c : ft->entity().children())
    if (c->getComponent<TrackSocketHolder>()) pieces.push_back(c.get());
  ASSERT_EQ(pieces.size(), 3u);
  expectNear(pieces[0]->position(), own->position());
  // Each step uses the tilt of the piece before it: the base's level 1 places the second piece,
  // and that one's level 2 places the third.
  expectNear(pieces[1]->position(), pieces[0]->position() + tilted(-15));
  expectNear(pieces[2]->position(), pieces[1]->position() + tilted(-30));
  // No piece follows the last one, so its level 0 can only be seen in its direction.
  expectNear(pieces[2]->rotation() * vec3(0, 0, 1), vec3(0, 0, 1));
  EXPECT_EQ(pieces[2]->getComponentInChildren<CheckPoint>()->type, CheckPointType::LastPoint);
  EXPECT_EQ(pieces[1]->getComponentInChildren<CheckPoint>()->type, CheckPointType::Score);

  // The scene's own track again: the built one goes.
  Ref<Entity> built = &ft->entity();
  // The Ref taken above turns empty once the built track is destroyed, which is checked after one
  // more frame.
  list->RideDefault();
  frames(1);
  EXPECT_FALSE(built);
  EXPECT_TRUE(own->activeSelf());
  EXPECT_EQ(fm->track(), ownTrack);
  EXPECT_FALSE(fm->showingSavedTrack());
}

TEST_F(FreeMode, DoneWithoutAHolderKeepsTheEditorAndTheTrack) {
  load("RampEditor");
  AdditionalWorks& ed = editor();
  // With the holder gone there is nothing to carry the track into the next scene, so Done() must
  // leave the editor open and the track active.
  world.destroyImmediate(&CustomizedRampHolder::instance->entity());
  ASSERT_EQ(CustomizedRampHolder::instance, nullptr);
  world.runAsStep([&] { ed.Done(); });
  frames(1);
  EXPECT_EQ(world.activeScene().name, "RampEditor");
  EXPECT_TRUE(world.find("Track")->activeSelf());
}

TEST_F(FreeMode, CheckpointsPayByTypeOnEveryEntryOfAPlayerCollider) {
  // A trigger box 4 wide and 1 deep. Gates stand 20 apart along x, so a boat put at one gate
  // touches no other.
  auto gate = [&](CheckPointType type, float x) {
    Entity* e = world.createEntity("Gate");
    e->setPosition(vec3(x, 0, 0));
    auto* box = e->addComponent<BoxCollider>();
    box->setSize(vec3(4, 4, 1));
    box->setIsTrigger(true);
    e->addComponent<CheckPoint>()->type = type;
    return e;
  };
  const float score[] = {0, 20, 40};
  for (float x : score) gate(CheckPointType::Score, x);
  gate(CheckPointType::LastPoint, 60);
  gate(CheckPointType::CityGround, 80);

  Entity* player = &boat(vec3(0, 0, -30))->entity();
  player->addComponent<BoxCollider>()->setSize(vec3(1, 1, 2));
  Entity* enemy = &boat(vec3(0, 0, -30), "EnemyCollider")->entity();
  enemy->addComponent<BoxCollider>()->setSize(vec3(1, 1, 2));
  frames(2);
  // Two frames inside the gate and two frames 30 units away, so every call is a new entry and not
  // a continued stay.
  auto passThrough = [&](Entity* who, float x) {
    who->setPosition(vec3(x, 0, 0));
    frames(2);
    who->setPosition(vec3(x, 0, -30));
    frames(2);
  };
  // Absent keys read as -1 here, so a write of nothing shows.
  auto balances = [&] { return std::make_pair(store.getInt("SessionCurrency", -1), store.getInt("Currency", -1)); };

  for (float x : {0.f, 20.f, 40.f, 60.f, 80.f}) passThrough(enemy, x);
  EXPECT_EQ(balances(), std::make_pair(-1, -1)) << "only the player is paid";

  // Each Score gate adds 100 to SessionCurrency. The LastPoint gate adds 300 to Currency and
  // leaves the session amount as it was, on the second entry as well. CityGround pays nothing.
  const std::pair<float, std::pair<int, int>> run[] = {
      {0, {100, -1}}, {20, {200, -1}}, {40, {300, -1}}, {60, {300, 300}}, {60, {300, 600}}, {80, {300, 600}}};
  for (auto& [x, want] : run) {
    passThrough(player, x);
    EXPECT_EQ(balances(), want) << "gate at " << x;
  }

  // Two colliders tagged "Player" on one boat are paid once each.
  Entity* second = world.createEntity("Bow", player);
  // The child gets its own tag, so both colliders count as the player. One pass through the gate
  // at 20 then pays 2 x 100, from 300 to 500.
  second->tag = "Player";
  second->setLocalPosition(vec3(0, 0, 1));
  second->addComponent<BoxCollider>()->setSize(vec3(1, 1, 1));
  frames(1);
  passThrough(player, 20);
  EXPECT_EQ(balances(), std::make_pair(500, 600));
}

TEST_F(FreeMode, FreeModeAnswersKillAndLossReportsWithoutALevelManager) {
  store.setInt("Seleced_Vehicle_cars", 3);
  load("FreeModeScene");
  EXPECT_EQ(world.findAllWithTag("Player").size(), 1u);
  ASSERT_NE(Free_Mode_GameManager::instance, nullptr);
  const int32_t currency = store.getInt("Currency");
  CombatReports::deliver(CombatReports::Kind::Kill);
  frames(1);
  EXPECT_EQ(world.activeScene().name, "FreeModeScene");
  EXPECT_EQ(store.getInt("Currency"), currency) << "no tally, no pay";
  Entity* boatBefore = Free_Mode_GameManager::instance->playerVehicle();
  CombatReports::deliver(CombatReports::Kind::Loss);
  frames(6);
  EXPECT_EQ(world.activeScene().name, "FreeModeScene");
  ASSERT_NE(Free_Mode_GameManager::instance, nullptr);
  // The old boat's pointer is only compared and never read, since that boat may be gone by now.
  EXPECT_NE(Free_Mode_GameManager::instance->playerVehicle(), boatBefore) << "back at the start with a new boat";
}

// A deck drives a boat up it as the water would: up to the boat's speed, gravity along the slope
// held off; nothing for a wall, an overhang, a boat across it or one off the throttle.
TEST(RampDeckPush, CarriesABoatUpAnyDeckThatFacesUp) {
  // Gives the deck's forward and up directions for an editor level. Level 3 is 45 degrees, level 6
  // stands upright and anything above leans over.
  auto deck = [](int level) {
    const quat r = quatFromEuler(vec3(float(level) * -15.0f, 0, 0));
    return std::pair<vec3, vec3>(r * vec3(0, 0, 1), r * vec3(0, 1, 0));
  };
  // A heading left at zero means the boat points straight up the deck; the loop below fills it in.
  struct Case {
    const char* what;
    int level;
    vec3 heading;  // the boat's forward, against the deck's
    float along, throttle;
    float expect;  // the push along the deck
  };
  const float g = 9.81f, top = 36, acc = 14;
  // At 45 degrees a slow boat gets 14 + 6.94 = 20.94. At 33.3, which is 7.5 percent short of 36,
  // the speed part is halved and gives 7 + 6.94. Half throttle aims for 18, so a boat already at
  // 18 gets no push at all.
  const Case cases[] = {
      {"flat, slow, full throttle", 0, {0, 0, 1}, 5, 1, acc},
      {"45 degrees, slow", 3, {}, 5, 1, acc + g * std::sin(glm::radians(45.0f))},
      {"75 degrees, slow", 5, {}, 5, 1, acc + g * std::sin(glm::radians(75.0f))},
      {"45 degrees, near its speed: eases off", 3, {}, top - 0.075f * top, 1, acc * 0.5f + g * std::sin(glm::radians(45.0f))},
      {"45 degrees, at its speed: only coasts", 3, {}, top, 1, 0},
      {"half throttle, half the speed", 3, {}, top * 0.5f, 0.5f, 0},
      {"off the throttle", 3, {}, 5, 0, 0},
      {"reversing", 3, {}, 5, -1, 0},
      {"across the deck", 3, {1, 0, 0}, 5, 1, 0},
      {"a wall", 6, {}, 5, 1, 0},
      {"an overhang", 8, {}, 5, 1, 0},
      {"upside down", 12, {}, 5, 1, 0},
  };
  for (const Case& c : cases) {
    const auto [f, up] = deck(c.level);
    const vec3 heading = c.heading == vec3(0) ? f : c.heading;
    const vec3 a = RampDeck::push(f, up, heading, c.along, c.throttle, top, acc);
    // The push is split in two: its part along the deck must match the expected value, and what
    // remains must be close to zero.
    EXPECT_NEAR(glm::dot(a, f), c.expect, 1e-3f) << c.what;
    EXPECT_NEAR(glm::length(a - f * glm::dot(a, f)), 0, 1e-4f) << c.what << ": along the deck only";
  }
}

TEST_F(FreeMode, ATiltNoBoatCanRideIsFlaggedInTheEditor) {
  load("RampEditor");
  auto* hint = world.find("Canvas/Hint/Text")->getComponent<ui::Text>();
  const std::string plain = hint->text;
  // Five presses are level 5 and the sixth is level 6, the same border between carried and refused
  // decks as in the push cases above.
  for (int i = 0; i < 5; ++i) editor().Plus();
  frames(1);
  EXPECT_EQ(hint->text, plain) << "75 degrees: the deck still carries the boat";
  editor().Plus();
  frames(1);
  EXPECT_NE(hint->text, plain) << "90 degrees: a wall";
  EXPECT_NE(hint->text.find("steep"), std::string::npos);
  // Going back one level must restore the original text, so the warning follows the current tilt
  // and does not stick.
  editor().Minus();
  frames(1);
  EXPECT_EQ(hint->text, plain);
}
