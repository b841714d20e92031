// Share codes and saved tracks of the ramp editor.
#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "game/freemode/AdditionalWorks.h"
#include "game/freemode/FirstTrack.h"
#include "game/freemode/TrackCode.h"
#include "game/freemode/TrackCodes.h"
#include "game/freemode/TrackSocketHolder.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/services/Clipboard.h"
#include "platform/store/Store.h"
#include "platform/ui/Widgets.h"

using namespace iw;

namespace {

// Every key with its value, comparable.
std::vector<std::string> snapshot(const Store& s) {
  // The type number goes in beside the payload, so a key whose value kept its text but changed
  // type still makes two snapshots differ.
  std::vector<std::string> out;
  for (auto& [k, v] : s.entries())
    out.push_back(k + "=" + std::to_string(int(v.type)) + ":" + std::to_string(v.i) + ":" + std::to_string(v.f) + ":" + v.s);
  return out;
}

// Since 7 and 13 share no factor, the tilts run 0, 7, 1, 8, 2 and so on through all thirteen
// values before repeating, and no two neighbours are equal.
std::vector<int> longest() {
  std::vector<int> t;
  for (int i = 0; i < trackcode::kMaxPieces; ++i) t.push_back((i * 7) % 13);
  return t;
}

}  // namespace

TEST(TrackCode, RoundTripsEveryShapeOfTrackInAShortCodeOfLettersAndDigits) {
  // The lowest and the highest tilt alone, a mixed track, a run of equal pieces, and a track at
  // the piece limit.
  const std::vector<std::vector<int>> tracks = {{0}, {12}, {2, 3, 0}, {0, 0, 0, 0}, longest()};
  for (const auto& t : tracks) {
    const std::string code = trackcode::encode(t);
    ASSERT_FALSE(code.empty());
    EXPECT_LE(code.size(), 120u);
    for (char c : code) EXPECT_TRUE(std::isdigit(c) || std::isupper(c)) << code;
    std::vector<int> back;
    ASSERT_TRUE(trackcode::decode(code, back)) << code;
    EXPECT_EQ(back, t);
    // Typed by hand: lower case, spaces and dashes are fine.
    std::string typed;
    // A dash goes in before the characters at index 3, 7, 11 and so on, so "ABCDEFGH" would be
    // typed as "abc-defg-h". With the blanks added around it below, decode has to drop both and
    // fold the case before it reads anything.
    for (size_t i = 0; i < code.size(); ++i) typed += std::string(i % 4 == 3 ? "-" : "") + char(std::tolower(code[i]));
    ASSERT_TRUE(trackcode::decode(" " + typed + " ", back)) << typed;
    EXPECT_EQ(back, t);
  }
  // No pieces at all, a tilt just past 12, a negative tilt and 31 pieces are outside what a code
  // can hold. The refusal is an empty string, so a caller must check for that before sharing the
  // result.
  for (const auto& bad : std::vector<std::vector<int>>{{}, {13}, {-1}, std::vector<int>(31, 0)})
    EXPECT_EQ(trackcode::encode(bad), "");
}

TEST(TrackCode, EveryDamagedOrForeignCodeIsRefusedAndChangesNothing) {
  const std::string good = trackcode::encode(longest());
  // Besides foreign text, the list holds the good code one character too long and one too short,
  // its first three characters replaced, an overlong string and one with punctuation in it.
  std::vector<std::string> bad = {"", "hello", "RT", "RT1", "RT10", good + "0", good.substr(0, good.size() - 1),
                                  "RT0000", "RTV" + good.substr(3), std::string(500, 'A'), "RT3!03V9"};
  // Every single character changed, and every pair of neighbours swapped.
  for (size_t i = 0; i < good.size(); ++i)
    for (char c : std::string("0159ACKZ")) {
      std::string s = good;
      // Putting the same character back would give the good code, which decode rightly accepts, so
      // that case is left out.
      if (s[i] == c) continue;
      s[i] = c;
      bad.push_back(s);
    }
  for (size_t i = 0; i + 1 < good.size(); ++i) {
    std::string s = good;
    // Swapping two equal neighbours changes nothing and would leave a valid code in the list.
    if (s[i] == s[i + 1]) continue;
    std::swap(s[i], s[i + 1]);
    bad.push_back(s);
  }
  for (const auto& code : bad) {
    // The output starts out filled, so a decode that clears it or writes some pieces before
    // finding the damage fails the comparison below. The reason is optional for callers, but when
    // asked for it must not be empty.
    std::vector<int> tilts = {7, 7};
    std::string why;
    EXPECT_FALSE(trackcode::decode(code, tilts, &why)) << code;
    EXPECT_FALSE(why.empty()) << code;
    EXPECT_EQ(tilts, (std::vector<int>{7, 7})) << code;
  }
}

// Runs the real RampEditor scene on an in-memory store. The store is declared before the world and
// so is destroyed after it, which keeps it valid while the world's components go down.
class TrackCodes_ : public ::testing::Test {
 protected:
  // Types are registered and the store is set before the scene loads, because loading builds
  // components by type and they may read saved data. The closing step lets them start before a
  // test calls them.
  void SetUp() override {
    registerAllTypes();
    world.setStore(&store);
    world.addSystem(physics, SystemPhase::Physics);
    world.setBuildList({"MainMenu", "GamePlay", "FreeModeScene", "RampEditor"});
    world.loadSceneNow("RampEditor");
    world.step(0.02f);
  }
  // Looked up anew at each call instead of being kept, so a test that restarts the editor gets the
  // component that is there now and not an old one.
  AdditionalWorks& editor() { return *world.findComponent<AdditionalWorks>(); }
  TrackCodes& codes() { return *world.findComponent<TrackCodes>(); }
  Store store;
  World world;
  PhysicsSystem physics{world};
};

// A new piece starts at the tilt of the one before it. Two pluses give 2, the next piece goes from
// 2 to 3, and the last falls from 3 to 0 with three minuses, hence {2, 3, 0}.
TEST_F(TrackCodes_, ATrackSavedAndItsCodeRebuildTheSamePiecesAfterTheStoreIsCleared) {
  AdditionalWorks& ed = editor();
  ed.Plus();
  ed.Plus();
  ed.AttachAnOther();
  ed.Plus();
  ed.AttachAnOther();
  ed.Minus();
  ed.Minus();
  ed.Minus();
  const std::string code = codes().Export();
  EXPECT_EQ(code, trackcode::encode({2, 3, 0}));
  codes().Save();
  EXPECT_EQ(codes().savedCount(), 1);
  EXPECT_NE(store.getString(TrackCodes::slotKey(0)).find(code), std::string::npos);

  // Shared through the clipboard and pasted after everything was forgotten.
  codes().Share();
  // With the store emptied after Share, the clipboard is the one place the code can still come
  // from when Load runs.
  store.deleteAll();
  world.runAsStep([&] { ed.Restart(); });
  world.step(0.02f);
  // A single piece here proves the restart really dropped the old track, so the three pieces found
  // later were built by Load.
  EXPECT_EQ(editor().FirstTrack->TracksLenth, 1);
  ASSERT_TRUE(codes().Load());
  world.step(0.02f);
  EXPECT_EQ(editor().FirstTrack->TracksLenth, 3);
  EXPECT_EQ(codes().Export(), code);
  EXPECT_EQ(editor().level(), 0);
  EXPECT_EQ(world.findComponents<TrackSocketHolder>().size(), 3u);

  // A damaged code leaves the editor's track and the store as they were.
  const auto before = snapshot(store);
  std::string damaged = code;
  // The replacement always differs from what stood there: a '2' becomes '3' and anything else
  // becomes '2'.
  damaged[3] = damaged[3] == '2' ? '3' : '2';
  EXPECT_FALSE(codes().Import(damaged));
  world.step(0.02f);
  EXPECT_EQ(codes().Export(), code);
  EXPECT_EQ(snapshot(store), before);
}

TEST_F(TrackCodes_, SavedTracksOpenInTurnTakeANameAndTheOldestGivesWayWhenAllSlotsAreFull) {
  AdditionalWorks& ed = editor();
  EXPECT_FALSE(codes().NextSaved()) << "nothing saved yet";
  for (int i = 0; i < TrackCodes::kSlots + 1; ++i) {
    // Length and tilt both follow from i, so a slot's content tells which save wrote it: i = 1
    // gives two pieces of tilt 1, and i = 10 gives one piece of tilt 10.
    ed.rebuild(std::vector<int>(size_t(i % 5 + 1), i % 13));
    codes().Save();
  }
  EXPECT_EQ(codes().savedCount(), TrackCodes::kSlots);
  // The eleventh went over the first.
  EXPECT_NE(store.getString(TrackCodes::slotKey(0)).find(trackcode::encode(std::vector<int>(1, 10))), std::string::npos);
  EXPECT_TRUE(codes().Rename("  my jump #1 "));
  EXPECT_EQ(store.getString(TrackCodes::slotKey(0)).substr(0, 11), "MY JUMP 1|R");
  // Slot 0 was written last and is the open one, so the next is slot 1, still holding the track of
  // i = 1.
  ASSERT_TRUE(codes().NextSaved());
  world.step(0.02f);
  EXPECT_EQ(codes().Export(), trackcode::encode(std::vector<int>(2, 1)));
  EXPECT_EQ(editor().FirstTrack->TracksLenth, 2);
}

// The order of the steps shows in the spaces. "twenty three letters" is 20 characters, so four
// spaces fill it to 24, the x is cut off, and the trim then takes the trailing spaces. With two
// spaces the whole is 23 long and stays, inner spaces included.
TEST(TrackNames, KeepLettersDigitsSpacesAndDashesTrimmedToTwentyFour) {
  struct Case {
    const char* typed;
    const char* kept;
  } cases[] = {
      {"  my jump #1 ", "MY JUMP 1"},
      {"Loop-de-loop", "LOOP-DE-LOOP"},
      {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWX"},
      {"twenty three letters  x", "TWENTY THREE LETTERS  X"},
      {"twenty three letters    x", "TWENTY THREE LETTERS"},  // cut at 24, then trimmed
      {"a|b", "AB"},  // the slot's own separator never gets in
      {"   ", ""},
      {"#!?", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TrackCodes::cleanName(c.typed), c.kept) << c.typed;
}

TEST_F(TrackCodes_, SaveTakesTheTypedNameAndRenameChangesOnlyTheOpenTrack) {
  auto* field = world.findComponent<ui::TextField>();
  ASSERT_NE(field, nullptr);
  EXPECT_FALSE(codes().Rename("NOTHING OPEN")) << "no track saved or opened yet";
  EXPECT_EQ(codes().savedCount(), 0);

  field->setText("first ramp");
  codes().Save();
  EXPECT_EQ(store.getString(TrackCodes::slotKey(0)), "FIRST RAMP|" + codes().Export());
  // An empty field makes Save number the track by its slot, counted from one: slot 1 becomes
  // "TRACK 2". The name is also written back into the field.
  field->setText("");
  editor().Plus();
  codes().Save();  // nothing typed: the auto name
  EXPECT_EQ(store.getString(TrackCodes::slotKey(1)).substr(0, 8), "TRACK 2|");
  EXPECT_EQ(field->text, "TRACK 2");

  ASSERT_TRUE(codes().NextSaved());  // opens slot 0 and shows its name
  EXPECT_EQ(field->text, "FIRST RAMP");
  // Blanks clean down to an empty name, which must neither wipe the stored one nor stay in the
  // field.
  field->setText("  ");
  codes().RenameFromField();
  EXPECT_EQ(store.getString(TrackCodes::slotKey(0)).substr(0, 11), "FIRST RAMP|") << "an empty name keeps the old one";
  EXPECT_EQ(field->text, "FIRST RAMP");
  field->setText("the big-one");
  codes().RenameFromField();
  EXPECT_EQ(store.getString(TrackCodes::slotKey(0)).substr(0, 12), "THE BIG-ONE|");
  // The other slot is read again to show that renaming wrote to the open slot alone.
  EXPECT_EQ(store.getString(TrackCodes::slotKey(1)).substr(0, 8), "TRACK 2|");
}
