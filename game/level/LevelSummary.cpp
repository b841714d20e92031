/*
 * Collects the figures of one run and, on a win, saves the level's bests. Other code calls the
 * static report functions, which act on the current instance and do nothing without one. Figures
 * add up until finish freezes the time, compares them with the stored bests and fills the panels;
 * later reports change no figure, so whatever should count must come first. The free functions
 * format values and read the stored bests.
 */
#include "game/level/LevelSummary.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"

namespace iw {

namespace keys {
// Level 3 gives "LevelBest_3_Time". Bests already saved are found by these exact patterns, so
// changing one would lose them.
std::string levelBestTime(int32_t level) { return "LevelBest_" + std::to_string(level) + "_Time"; }
std::string levelBestDamage(int32_t level) { return "LevelBest_" + std::to_string(level) + "_Damage"; }
std::string levelBestRamSpeed(int32_t level) { return "LevelBest_" + std::to_string(level) + "_RamSpeed"; }
}  // namespace keys

namespace {

// Adds in 64 bits because overflow of a signed 32-bit sum is undefined: 2147483600 + 100 stops at
// 2147483647.
int32_t addClamped(int32_t a, int32_t b) {
  const int64_t s = int64_t(a) + int64_t(b);
  if (s > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (s < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return int32_t(s);
}

// Same signature as the setText declared in GameManager.h; including that header here would make
// the calls below ambiguous.
void setText(const Ref<ui::Text>& t, const std::string& s) {
  if (ui::Text* p = t.get()) p->text = s;
}

}  // namespace

// Drops the fraction: 125.9 gives 125 and so "2:05". The negated test also sends NaN to "0:00",
// and the cap keeps an infinite or huge value within range of the integer cast.
std::string summaryTime(float seconds) {
  if (!(seconds > 0)) return "0:00";
  const double whole = std::floor(double(seconds));
  const int64_t total = whole > 1e12 ? int64_t(1e12) : int64_t(whole);
  const int64_t m = total / 60, s = total % 60;
  return std::to_string(m) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

// 10 m/s gives 36 km/h and 7 m/s gives 25.2, shown as 25. The largest int32 times 3.6 no longer
// fits 32 bits, hence the 64-bit result.
std::string ramSpeedText(int32_t metresPerSecond) {
  const int64_t kmh = std::llround(double(std::max(metresPerSecond, 0)) * 3.6);
  return std::to_string(kmh) + " km/h";
}

LevelBests readLevelBests(const Store& s, int32_t level) {
  LevelBests b;
  b.time = s.getFloat(keys::levelBestTime(level), 0.0f);
  // A damaged value (not a positive, finite time) counts as never won, so a win repairs it.
  b.won = std::isfinite(b.time) && b.time > 0;
  if (!b.won) b.time = 0;
  b.damage = s.getInt(keys::levelBestDamage(level), 0);
  b.ramSpeed = s.getInt(keys::levelBestRamSpeed(level), 0);
  return b;
}

// The time decides whether there is a line at all: without a valid one the text is empty, even if
// a ram speed is stored.
std::string levelCardBest(const Store& s, int32_t level) {
  const LevelBests b = readLevelBests(s, level);
  if (!b.won) return {};
  std::string line = "BEST " + summaryTime(b.time);
  // Two lines: the card is narrow.
  if (b.ramSpeed > 0) line += "\nRAM " + ramSpeedText(b.ramSpeed);
  return line;
}

void LevelSummary::awake() { instance = this; }

void LevelSummary::start() { startTime_ = world().time().gameTimeExact; }

void LevelSummary::onDestroy() {
  if (instance == this) instance = nullptr;
}

// A frozen time of 0 or more wins over the running clock, so the value stands still once the level
// has ended.
float LevelSummary::elapsed() const {
  if (frozenTime_ >= 0) return frozenTime_;
  return float(world().time().gameTimeExact - startTime_);
}

// A bounce does not count as another ram, but its speed and damage still do. A contact speed of 0
// or less drops the whole report, damage included.
void LevelSummary::reportRam(int32_t contactSpeed, int32_t damageDealt, bool bounce) {
  LevelSummary* t = instance;
  if (!t || t->finished || contactSpeed <= 0) return;
  if (!bounce) t->rams = addClamped(t->rams, 1);
  if (contactSpeed > t->bestRamSpeed) t->bestRamSpeed = contactSpeed;
  if (damageDealt > 0) t->damageDealt = addClamped(t->damageDealt, damageDealt);
}

void LevelSummary::reportDamageTaken(int32_t damage) {
  LevelSummary* t = instance;
  if (!t || t->finished || damage <= 0) return;
  t->damageTaken = addClamped(t->damageTaken, damage);
}

void LevelSummary::reportPay(int32_t amount) {
  LevelSummary* t = instance;
  if (!t || t->finished) return;
  t->pay = addClamped(t->pay, amount);
}

void LevelSummary::reportFinished(bool won, int32_t level, Store& s) {
  if (LevelSummary* t = instance) t->finish(won, level, s);
}

std::string LevelSummary::valuesText() const {
  return summaryTime(elapsed()) + "\n" + std::to_string(damageDealt) + "\n" + std::to_string(damageTaken) + "\n" +
         std::to_string(rams) + "\n" + ramSpeedText(bestRamSpeed) + "\n+" + std::to_string(pay);
}

void LevelSummary::finish(bool won, int32_t level, Store& s) {
  // A level ends once: a loss reported after the win (or the other way) shows the same numbers
  // and saves nothing more.
  if (!finished) {
    finished = true;
    frozenTime_ = float(world().time().gameTimeExact - startTime_);
    if (won) {
      // Read before anything is saved, because the old time decides newBestTime. An equal time is
      // not a new best.
      const LevelBests old = readLevelBests(s, level);
      const float time = frozenTime_;
      newBestTime = !old.won || time < old.time;
      if (newBestTime) s.setFloat(keys::levelBestTime(level), time);
      // Each best is judged by itself, so a slower win can still raise the damage or ram speed.
      // The hasKey test makes the first win store a value even when it is 0.
      if (damageDealt > old.damage || !s.hasKey(keys::levelBestDamage(level)))
        s.setInt(keys::levelBestDamage(level), std::max(damageDealt, old.damage));
      if (bestRamSpeed > old.ramSpeed || !s.hasKey(keys::levelBestRamSpeed(level)))
        s.setInt(keys::levelBestRamSpeed(level), std::max(bestRamSpeed, old.ramSpeed));
      log::info("LevelSummary: level {} won in {} ({}), best {}", level, summaryTime(time), time,
                newBestTime ? "new" : summaryTime(old.time));
    }
  }
  // Built after the freeze, so both panels get the final time; a repeated report writes the same
  // figures again.
  const std::string values = valuesText();
  setText(CompleteSummary, values);
  setText(FailSummary, values);
  // newBestTime is settled by the first report, while won comes from the present call, so the
  // badge needs both.
  if (Entity* b = NewBestBadge.get()) b->setActive(won && newBestTime);
}

void LevelSummary::describe() {
  TypeBuilder<LevelSummary>::component("LevelSummary")
      .field("CompleteSummary", &LevelSummary::CompleteSummary)
      .field("FailSummary", &LevelSummary::FailSummary)
      .field("NewBestBadge", &LevelSummary::NewBestBadge)
      .field("damageDealt", &LevelSummary::damageDealt)
      .field("damageTaken", &LevelSummary::damageTaken)
      .field("rams", &LevelSummary::rams)
      .field("bestRamSpeed", &LevelSummary::bestRamSpeed)
      .field("pay", &LevelSummary::pay)
      .field("finished", &LevelSummary::finished)
      .field("newBestTime", &LevelSummary::newBestTime)
      .computed("elapsed", [](LevelSummary& l) { return l.elapsed(); });
}

}  // namespace iw
