#include <gtest/gtest.h>

#include "HudFixture.h"
#include "game/hud/AudioSourceFactory.h"
#include "game/frontend/DeviceText.h"
#include "game/hud/ControlsHint.h"
#include "game/hud/HoldButton.h"
#include "game/hud/TouchControlsFade.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/vehicle/BoatController.h"
#include "platform/vehicle/DriveControls.h"

using namespace iw;

namespace {

class Hold : public test::HudWorld {
 protected:
  const float dt = 0.02f;
  // Adding 0.5 before the cut to int rounds to the nearest frame count, so 0.1 s gives 5 frames
  // even if the float quotient falls just below 5.
  void run(float seconds) { frame(int(seconds / dt + 0.5f), dt); }

  // A 200 x 100 on-screen button at the canvas's bottom-left corner.
  PointerHoldButton* screenButton(const char* name, vec2 pos) {
    // The canvas is made by the first call and shared, so two buttons can stand side by side on
    // it.
    if (!canvas) {
      canvas = world.createEntity("Canvas");
      canvas->addComponent<ui::Canvas>();
    }
    Entity* e = world.createEntity(name, canvas);
    auto* rt = e->addComponent<ui::RectTransform>();
    // With anchors and pivot at zero, anchoredPosition is the button's lower left corner, which is
    // what centre() relies on.
    rt->anchorMin = rt->anchorMax = rt->pivot = vec2(0, 0);
    rt->anchoredPosition = pos;
    rt->sizeDelta = vec2(200, 100);
    e->addComponent<ui::Image>();
    return e->addComponent<PointerHoldButton>();
  }
  // Screen pixels (y up) of a button's centre.
  static vec2 centre(vec2 pos) { return pos + vec2(100, 50); }

  Entity* canvas = nullptr;
};

TEST_F(Hold, RampsUpAndDownAtSensitivityPerSecondAndClamps) {
  Entity* e = world.createEntity("Accelerate");
  auto* b = e->addComponent<HoldButton>();
  b->OnPress(true);
  run(0.1f);
  // The default sensitivity is 3 per second: 0.1 s gives 0.3, and 0.3 s more would give 1.2 but
  // stops at 1. After release, 0.2 s takes off 0.6 and leaves 0.4.
  EXPECT_NEAR(b->input, 0.3f, 1e-4f);
  run(0.3f);
  EXPECT_FLOAT_EQ(b->input, 1.0f);  // reached after a third of a second, and held at 1
  b->OnPress(false);
  run(0.2f);
  EXPECT_NEAR(b->input, 0.4f, 1e-4f);
  run(0.5f);
  EXPECT_FLOAT_EQ(b->input, 0.0f);
  b->sensitivity = 1;
  b->OnPress(true);
  run(0.5f);
  EXPECT_NEAR(b->input, 0.5f, 1e-4f);
}

TEST_F(Hold, StandsStillWhilePaused) {
  auto* b = world.createEntity("Left")->addComponent<HoldButton>();
  b->OnPress(true);
  run(0.1f);
  // With the time scale at 0 the input must neither rise while pressed nor fall after the release.
  // Once time runs again, 0.1 s removes the 0.3 that was kept.
  world.setTimeScale(0);
  run(1.0f);
  EXPECT_NEAR(b->input, 0.3f, 1e-4f);
  b->OnPress(false);
  run(1.0f);
  EXPECT_NEAR(b->input, 0.3f, 1e-4f);
  world.setTimeScale(1);
  run(0.1f);
  EXPECT_NEAR(b->input, 0.0f, 1e-4f);
}

TEST_F(Hold, TapShorterThanAFrameChangesNothing) {
  auto* b = world.createEntity("Right")->addComponent<PointerHoldButton>();
  b->pointerDown();
  // The press is over before a frame has run, so the ramp never sees it. A press that lasts one
  // frame adds 3 * 0.02 = 0.06.
  b->pointerUp();
  run(0.02f);
  EXPECT_FLOAT_EQ(b->input, 0.0f);
  b->pointerDown();
  run(0.02f);
  EXPECT_NEAR(b->input, 0.06f, 1e-5f);
}

TEST_F(Hold, PointerDownHoldsUntilReleaseEvenWhenTheFingerSlidesOff) {
  const vec2 pos(40, 40);
  auto* b = screenButton("Accelerate", pos);
  frame();
  Input::injectMouseButton(MouseButton::Left, true, centre(pos));
  run(0.1f);
  EXPECT_TRUE(b->isPressing());
  // The tolerance is half of one frame's 0.06, so only a hold of exactly five frames passes.
  EXPECT_NEAR(b->input, 0.3f, 0.03f);
  // Off the button (pointer exit): still held, the press belongs to it until the release.
  Input::injectMouseMove(vec2(900, 500));
  run(0.1f);
  EXPECT_TRUE(b->isPressing());
  Input::injectMouseButton(MouseButton::Left, false, vec2(900, 500));
  run(0.02f);
  EXPECT_FALSE(b->isPressing());
  // Measured after the release was seen, so the next five frames must take off exactly 5 * 0.06 =
  // 0.3.
  const float top = b->input;
  run(0.1f);
  EXPECT_NEAR(b->input, top - 0.3f, 1e-4f);
  // A press that starts elsewhere never reaches it.
  Input::injectMouseButton(MouseButton::Left, true, vec2(900, 500));
  run(0.1f);
  EXPECT_FALSE(b->isPressing());
}

// On a desktop the pads fade back but still work; the first touch brings them to full view.
TEST_F(Hold, PadsFadeWithoutATouchScreenAndStillTakePresses) {
  const vec2 pos(40, 40);
  auto* b = screenButton("Accelerate", pos);
  auto* group = canvas->addComponent<ui::CanvasGroup>();
  auto* fade = canvas->addComponent<TouchControlsFade>();
  frame();
  EXPECT_FLOAT_EQ(group->alpha, fade->desktopAlpha);
  Input::injectMouseButton(MouseButton::Left, true, centre(pos));
  run(0.1f);
  EXPECT_TRUE(b->isPressing());
  Input::injectMouseButton(MouseButton::Left, false, centre(pos));
  Input::injectTouch(1, TouchPhase::Began, centre(pos));
  run(0.1f);
  Input::injectTouch(1, TouchPhase::Ended, centre(pos));
  run(0.5f);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
}

// The first level's controls card shows the device in hand and stays until the player has
// driven and steered (or for its longest time), then fades out.
TEST_F(Hold, ControlsCardStaysUntilThePlayerHasDrivenAndSteered) {
  Entity* player = world.createEntity("Player");
  player->tag = "Player";
  auto* boat = player->addComponent<BoatController>();
  Entity* card = world.createEntity("ControlsCard");
  card->setActive(false);
  card->addComponent<ui::CanvasGroup>();
  auto* cardRect = card->addComponent<ui::RectTransform>();
  cardRect->sizeDelta = vec2(262, 290);
  auto* hint = card->addComponent<ControlsHint>();
  hint->desktop = world.createEntity("Desktop", card);
  hint->touch = world.createEntity("Touch", card);
  hint->touchHeight = 162;  // the touch column alone, so the card ends above the steering pads
  card->setActive(true);
  run(0.1f);
  EXPECT_TRUE(hint->desktop->activeSelf());
  EXPECT_FALSE(hint->touch->activeSelf());
  EXPECT_FLOAT_EQ(cardRect->sizeDelta.y, 290) << "both desktop columns";
  run(10);
  EXPECT_TRUE(card->activeSelf()) << "a player who has not moved yet still needs it";
  boat->throttle = 1;
  run(hint->driveSeconds + 0.1f);
  EXPECT_TRUE(card->activeSelf()) << "driven but not steered";
  boat->steering = 1;
  run(hint->steerSeconds + hint->fadeSeconds + 0.1f);
  EXPECT_FALSE(card->activeSelf());
  // On a touch screen the touch column shows instead, and the card goes after its longest time.
  Input::setTouchSupported(true);
  boat->throttle = boat->steering = 0;
  card->setActive(true);
  run(0.1f);
  EXPECT_TRUE(hint->touch->activeSelf());
  EXPECT_FALSE(hint->desktop->activeSelf());
  EXPECT_FLOAT_EQ(cardRect->sizeDelta.y, 162);
  run(hint->maxSeconds + hint->fadeSeconds);
  EXPECT_FALSE(card->activeSelf());
}

TEST_F(Hold, KeyboardAndPadDriveTheSameButtonsAsTouch) {
  auto* acc = screenButton("Accelerate", {40, 40});
  auto* rev = screenButton("Reverse", {300, 40});
  auto* controls = world.createEntity("Controls")->addComponent<DriveControls>();
  // The keys reach the two buttons through DriveControls; the buttons themselves have no key set
  // here.
  controls->accelerate = &acc->entity();
  controls->reverse = &rev->entity();
  frame();
  Input::injectKey("W", true);
  run(0.2f);
  EXPECT_TRUE(acc->held());
  EXPECT_FALSE(acc->isPressing());  // the key, not a finger
  // Slightly more than one frame's 0.06, because the throttle may be worked out before or after
  // the button moves in the same frame.
  EXPECT_NEAR(controls->throttle(), acc->input, 0.07f);
  Input::injectKey("Down", true);
  run(0.5f);
  // Both at 1: no throttle.
  EXPECT_FLOAT_EQ(acc->input, 1.0f);
  EXPECT_FLOAT_EQ(rev->input, 1.0f);
  // The throttle is accelerate minus reverse, so 1 - 1 gives 0, and 1 - 0 gives full throttle
  // further down.
  EXPECT_FLOAT_EQ(controls->throttle(), 0.0f);
  // A finger on the button keeps it held when the key is let go.
  Input::injectMouseButton(MouseButton::Left, true, centre({40, 40}));
  Input::injectKey("W", false);
  Input::injectKey("Down", false);
  // Long enough for reverse to run from 1 to 0, which takes a third of a second.
  run(0.5f);
  EXPECT_FLOAT_EQ(acc->input, 1.0f);
  EXPECT_FLOAT_EQ(rev->input, 0.0f);
  EXPECT_FLOAT_EQ(controls->throttle(), 1.0f);
}

TEST_F(Hold, OwnKeyHoldsTheButton) {
  auto* b = world.createEntity("Boost")->addComponent<HoldButton>();
  // This button reads its own key, with no DriveControls in the scene.
  b->key = "Space";
  Input::injectKey("Space", true);
  run(0.1f);
  EXPECT_NEAR(b->input, 0.3f, 1e-4f);
  Input::injectKey("Space", false);
  run(0.1f);
  EXPECT_NEAR(b->input, 0.0f, 1e-4f);
}

TEST_F(Hold, NewAudioSourceIsAConfigured3DChild) {
  Entity* boat = world.createEntity("Boat");
  // Moved and turned away from the default pose, so the checks show that the source takes over the
  // boat's position and heading.
  boat->setPosition({5, 1, -3});
  boat->setEulerAngles({0, 40, 0});
  auto clip = AudioClip::fromSamples("hum", 1000, 1, std::vector<int16_t>(1000, 0));  // 1 second
  // The three flags are, in order, loop, play at once, and remove when finished; the calls below
  // vary them.
  AudioSource* s = AudioSourceFactory::NewAudioSource(boat, "Engine", 6, 0.4f, clip, true, true, false);
  ASSERT_NE(s, nullptr);
  Entity& e = s->entity();
  EXPECT_EQ(e.name, "Engine");
  EXPECT_EQ(e.parent(), boat);
  EXPECT_NEAR(glm::distance(e.position(), boat->position()), 0, 1e-5f);
  // Both vectors have length 1, so a dot product of 1 means the same direction.
  EXPECT_NEAR(glm::dot(e.forward(), boat->forward()), 1, 1e-5f);
  EXPECT_FLOAT_EQ(s->minDistance, 6);
  EXPECT_FLOAT_EQ(s->volume, 0.4f);
  EXPECT_EQ(s->clip, clip);
  EXPECT_TRUE(s->loop);
  EXPECT_FLOAT_EQ(s->spatialBlend, 1.0f);
  EXPECT_TRUE(s->isPlaying());
  // Not playing when asked not to.
  EXPECT_FALSE(AudioSourceFactory::NewAudioSource(boat, "Idle", 1, 1, clip, false, false, false)->isPlaying());
}

TEST_F(Hold, NewAudioSourceRemovalAfterTheClipOrAtTheEndOfTheFrame) {
  Entity* boat = world.createEntity("Boat");
  auto clip = AudioClip::fromSamples("bang", 1000, 1, std::vector<int16_t>(1000, 0));  // 1 second
  Ref<Entity> withClip = &AudioSourceFactory::NewAudioSource(boat, "Bang", 1, 1, clip, false, true, true)->entity();
  // Without a clip there is no length to wait for. The source is still returned and usable, but
  // only until the end of the frame.
  AudioSource* none = AudioSourceFactory::NewAudioSource(boat, "Silent", 1, 1, nullptr, false, true, true);
  ASSERT_NE(none, nullptr);
  Ref<Entity> noClip = &none->entity();
  EXPECT_TRUE(noClip);
  run(0.02f);
  EXPECT_FALSE(noClip);  // gone at the end of the first frame
  EXPECT_TRUE(withClip);
  // Brings the total to 0.92 s, still within the clip; the next run makes it 1.12 s, past its end.
  run(0.9f);
  EXPECT_TRUE(withClip);
  run(0.2f);
  EXPECT_FALSE(withClip);  // after the clip's second of game time
}

}  // namespace

#include "game/hud/VehicleEngineSound.h"

namespace {

TEST_F(Hold, EngineSoundIsMadeThroughTheFactoryAndHandedToTheBoat) {
  Entity* boat = world.createEntity("Boat");
  auto* ctrl = boat->addComponent<BoatController>();
  auto* es = boat->addComponent<VehicleEngineSound>();
  es->clip = AudioClip::fromSamples("engine", 1000, 1, std::vector<int16_t>(500, 0));
  // The source is created when the component starts, so a frame has to pass before it is read.
  frame();
  AudioSource* s = es->source.get();
  ASSERT_NE(s, nullptr);
  // Must be the same source object, so that the controller acts on the sound that is playing.
  EXPECT_EQ(ctrl->engineAudio.get(), s);
  EXPECT_EQ(s->entity().parent(), boat);
  EXPECT_TRUE(s->loop);
  EXPECT_FLOAT_EQ(s->spatialBlend, 1);
}

}  // namespace

// The menu's hint speaks of a wheel only where there is one; a first touch switches it.
TEST_F(Hold, DeviceTextNamesTheInputInHand) {
  Entity* e = world.createEntity("Hint");
  auto* text = e->addComponent<ui::Text>();
  auto* dt = e->addComponent<DeviceText>();
  dt->desktopText = "Drag to turn the boat  ·  scroll to zoom";
  dt->touchText = "Drag to turn the boat";
  Input::setTouchSupported(false);
  frame();
  EXPECT_EQ(text->text, dt->desktopText);
  Input::setTouchSupported(true);
  frame();
  EXPECT_EQ(text->text, dt->touchText);
}
