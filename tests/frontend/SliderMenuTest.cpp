/*
 * Tests a card slider: which locks show for the stored level, how a scrollbar value maps to a
 * card, how button moves and the magnet ease the scrollbar, and how cards are placed and styled by
 * role. makeSlider builds the canvas inactive, the test then adjusts the public fields, and wake
 * activates it. Locks are settled on waking, while scrolling and layout are worked out as frames
 * are stepped. The scrollbar value is the shared state: buttons and the magnet move it, and the
 * card in focus follows from it.
 */
#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "game/frontend/SliderMenu.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/store/Store.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Widgets.h"

using namespace iw;

namespace {

class SliderMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerAllTypes();
    Input::reset();
    world.setStore(&store);
  }

  // Leaves the canvas inactive so that tests can still change settings before the slider starts;
  // nothing runs until wake is called. The cards and their locks are pushed in the same order, so
  // index i means the same card in slides, locks and the component's own lists.
  SliderMenu* makeSlider(int cards = 10, scrolltype type = scrolltype::Horizontal) {
    Entity* canvas = world.createEntity("Canvas");
    canvas->setActive(false);
    canvas->addComponent<ui::RectTransform>();
    auto* c = canvas->addComponent<ui::Canvas>();
    scaler = canvas->addComponent<ui::CanvasScaler>();
    Entity* scroll = world.createEntity("Scroll", canvas);
    scroll->addComponent<ui::RectTransform>();
    scrollRect = scroll->addComponent<ui::ScrollRect>();
    Entity* content = world.createEntity("Content", scroll);
    content->addComponent<ui::RectTransform>();
    hbar = world.createEntity("HBar", canvas)->addComponent<ui::Scrollbar>();
    vbar = world.createEntity("VBar", canvas)->addComponent<ui::Scrollbar>();
    Entity* buttons = world.createEntity("Buttons", canvas);
    for (const char* n : {"Previous", "Next"}) {
      Entity* b = world.createEntity(n, buttons);
      b->addComponent<ui::RectTransform>();
      b->addComponent<ui::Image>();
      (std::string(n) == "Previous" ? prev : next) = b->addComponent<ui::Button>();
    }
    auto* s = canvas->addComponent<SliderMenu>();
    s->SliderMenuCanvas = c;
    s->ScrollObject = scroll;
    s->HorizontalScrollbar = hbar;
    s->VerticalScrollbar = vbar;
    s->ScrollButtons = buttons;
    s->ScrollType = type;
    // A test may build several sliders in turn; without this the lists would keep pointers into
    // the destroyed one.
    slides.clear();
    locks.clear();
    for (int i = 0; i < cards; ++i) {
      Entity* card = world.createEntity("Card" + std::to_string(i), content);
      card->addComponent<ui::RectTransform>();
      card->addComponent<ui::Image>();
      slides.push_back(card);
      s->Slides.push_back(card);
      locks.push_back(world.createEntity("Lock", card));
      // Locks start hidden, so any lock seen after waking was switched on by the slider.
      locks.back()->setActive(false);
      s->Slide_Locks.push_back(locks.back());
    }
    return s;
  }
  void wake(SliderMenu* s) { s->entity().setActive(true); }
  std::vector<bool> lockStates() const {
    std::vector<bool> v;
    for (Entity* l : locks) v.push_back(l->activeSelf());
    return v;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.step(1.0f / 60);
  }

  World world{std::string(IW_TEST_DIR) + "/frontend/fixtures"};
  Store store;
  ui::CanvasScaler* scaler = nullptr;
  ui::ScrollRect* scrollRect = nullptr;
  ui::Scrollbar *hbar = nullptr, *vbar = nullptr;
  ui::Button *prev = nullptr, *next = nullptr;
  std::vector<Entity*> slides, locks;
};

TEST_F(SliderMenuTest, LocksFollowTheUnlockedLevel) {
  // A stored level n leaves n + 1 cards open: 3 opens cards 0 to 3, which is four. A missing key
  // counts as 0 and opens one card, -1 opens none, and 25 is limited by the ten cards there are.
  struct Case { std::optional<int> unlocked; int open; };
  for (Case k : {Case{std::nullopt, 1}, Case{3, 4}, Case{-1, 0}, Case{9, 10}, Case{25, 10}}) {
    store.deleteAll();
    if (k.unlocked) store.setInt("UnlockedLevels", *k.unlocked);
    SliderMenu* s = makeSlider();
    wake(s);
    // Read straight after waking, without a frame, so the locks must be set during activation.
    const auto st = lockStates();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(st[size_t(i)], i >= k.open) << "unlocked " << k.unlocked.value_or(-99) << " lock " << i;
    world.destroyImmediate(&s->entity());
  }
}

TEST_F(SliderMenuTest, ScrollValuesBelongToTheNearestCard) {
  SliderMenu* s = makeSlider();
  wake(s);
  frames(1);
  // Ten cards have nine gaps, so neighbours lie 1/9 or about 0.111 apart and the border between
  // cards 0 and 1 is near 0.056. That is why 0.05 belongs to card 0 and 0.06 to card 1.
  EXPECT_FLOAT_EQ(s->ScrollStep(), 1.0f / 9);
  EXPECT_EQ(s->cardAt(0.0f), 0);
  EXPECT_EQ(s->cardAt(0.05f), 0);
  EXPECT_EQ(s->cardAt(0.06f), 1);
  EXPECT_EQ(s->cardAt(1.0f), 9);
  // 0.5 is 4.5 steps, halfway between cards 4 and 5, and goes to the lower one.
  EXPECT_EQ(s->cardAt(0.5f), 4);
}

TEST_F(SliderMenuTest, ButtonMovesStopAtTheEndsAndEaseTheScrollbar) {
  SliderMenu* s = makeSlider();
  s->ButtonTransition = 0.5f;
  wake(s);
  frames(1);
  // At the far end there is no next card, so the target k() stays at 1; the mirrored case below
  // stays at 0.
  hbar->setValue(1);
  s->NextButton();
  EXPECT_FLOAT_EQ(s->k(), 1.0f);
  hbar->setValue(0);
  s->PreviousButton();
  EXPECT_FLOAT_EQ(s->k(), 0.0f);

  s->NextButton();
  EXPECT_NEAR(s->k(), 1.0f / 9, 1e-6f);
  frames(1);
  // A transition of 0.5 covers half of the remaining way in a frame: from 0 towards 1/9 the first
  // frame reaches 0.5/9. Thirty more frames bring it within the tolerance.
  EXPECT_NEAR(hbar->value(), 0.5f / 9, 1e-5f);
  frames(30);
  EXPECT_NEAR(hbar->value(), 1.0f / 9, 1e-4f);
  // A press of the pointer takes over from the button move.
  s->NextButton();
  Input::injectMouseButton(MouseButton::Left, true, vec2(5, 5));
  // frames() only steps the world, so the test has to advance the input itself for the press to be
  // seen.
  Input::newFrame();
  frames(1);
  EXPECT_FALSE(s->ButtonClicked());
}

TEST_F(SliderMenuTest, MagnetSnapsToTheOwningCardOnRelease) {
  SliderMenu* s = makeSlider();
  s->SliderMagnet = true;
  s->MagnetTransition = 0.5f;
  wake(s);
  frames(1);
  // No pointer is held, so the magnet may act at once. 0.06 belongs to card 1 and is pulled up to
  // 1/9, while 0.05 further down belongs to card 0 and is pulled back to 0.
  hbar->setValue(0.06f);
  frames(40);
  EXPECT_NEAR(hbar->value(), 1.0f / 9, 1e-4f);
  hbar->setValue(0.05f);
  frames(40);
  EXPECT_NEAR(hbar->value(), 0.0f, 1e-4f);
}

TEST_F(SliderMenuTest, HorizontalLayoutShowsOnlyItsScrollbar) {
  SliderMenu* s = makeSlider();
  s->ShowHorizontalScrollbar = true;
  wake(s);
  frames(1);
  EXPECT_EQ(scrollRect->horizontalScrollbar.get(), hbar);
  EXPECT_TRUE(scrollRect->horizontal);
  EXPECT_FALSE(scrollRect->vertical);
  EXPECT_TRUE(hbar->entity().activeSelf());
  EXPECT_FALSE(vbar->entity().activeSelf());
  // Changed while the slider is running: the buttons must disappear on the next frame, without
  // waking it again.
  s->ScrollWithButtons = false;
  frames(1);
  EXPECT_FALSE(s->ScrollButtons->activeSelf());
}

TEST_F(SliderMenuTest, VerticalLayoutStylesEveryCardByRole) {
  SliderMenu* s = makeSlider(5, scrolltype::Vertical);
  s->SlideSize = vec2(200, 100);
  // In the vertical layout the first and third margins add to the card height: 100 + 10 + 20 gives
  // the pitch of 130 used in the checks below.
  s->SlideMargin = vec4(10, 0, 20, 0);
  s->SlidesInView = 3;
  // The previous and the active role get different scales, and the next role gets its own colour,
  // so a single check reveals which role a card was given.
  s->PreviousScale = vec2(0.8f, 0.8f);
  s->ActiveScale = vec2(1.2f, 1.2f);
  s->NextColor = Color(0.5f, 0.5f, 0.5f, 1);
  wake(s);
  vbar->setValue(0);
  frames(1);
  // Card 0 in focus: the previous button cannot be pressed.
  EXPECT_FALSE(s->PreviousButtonActive());
  EXPECT_TRUE(s->NextButtonActive());
  EXPECT_FALSE(prev->interactable);
  EXPECT_TRUE(next->interactable);
  EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, 1.0f);
  // The reference height has to hold the three cards in view, 3 * 130 = 390.
  EXPECT_FLOAT_EQ(scaler->referenceResolution.y, 130.0f * 3);
  // h = 1 with three cards in view: every card is raised by one pitch (130).
  EXPECT_FLOAT_EQ(slides[0]->localPosition().y, 50 + 20 + 130);
  // Two pitches above card 0: 460 - 200 = 260. The 250 is two full heights plus half a card, and
  // the 60 is two pairs of margins.
  EXPECT_FLOAT_EQ(slides[2]->localPosition().y, 250 + 20 + 60 + 130);
  EXPECT_FLOAT_EQ(slides[0]->localPosition().z, 10);
  EXPECT_EQ(slides[0]->localScale(), vec3(1.2f, 1.2f, 0));
  EXPECT_EQ(slides[1]->getComponent<ui::Image>()->color, Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(slides[0]->getComponent<ui::RectTransform>()->sizeDelta, vec2(200, 100));
  // The card in focus is drawn above its siblings.
  EXPECT_EQ(slides[0]->siblingIndex(), 4u);

  // The other end puts card 4 in focus. Card 0 now lies before it and takes the previous scale,
  // and only the next button is blocked.
  vbar->setValue(1);
  frames(1);
  EXPECT_TRUE(s->PreviousButtonActive());
  EXPECT_FALSE(s->NextButtonActive());
  EXPECT_EQ(slides[0]->localScale(), vec3(0.8f, 0.8f, 0));
  EXPECT_FALSE(hbar->entity().activeSelf());

  // With two cards or one in view the raise is zero, so card 0 rests at half its height plus the
  // margin, 70.
  for (int inView : {2, 1}) {
    s->SlidesInView = inView;
    frames(1);
    EXPECT_FLOAT_EQ(slides[0]->localPosition().y, 50 + 20) << inView;
  }
}

}  // namespace
