/*
 * Registers the game's types, then gives the test components, their fields and operations the
 * string names by which scene files and automation scripts reach them. Changing a string here
 * breaks the fixtures and scripts that use it.
 */
#include "TestComponents.h"

#include "game/GameTypes.h"

namespace iw::test {

void registerTestTypes() {
  registerAllTypes();
  TypeBuilder<Recorder>::component("Recorder").field("label", &Recorder::label).field("updates", &Recorder::updates).op("Ping", &Recorder::Ping);
  TypeBuilder<Plain>::component("Plain")
      .field("number", &Plain::number)
      .field("ratio", &Plain::ratio)
      .field("words", &Plain::words)
      .field("flag", &Plain::flag)
      .field("where", &Plain::where)
      .field("tint", &Plain::tint)
      .field("other", &Plain::other)
      .field("recorder", &Plain::recorder)
      .field("prefab", &Plain::prefab)
      .field("numbers", &Plain::numbers)
      .field("others", &Plain::others)
      .op("Twice", &Plain::Twice)
      .op("Where", &Plain::Where);
  // A record, not a component: it exists only as an element of StageList.
  TypeBuilder<Stage>::record("Stage").field("title", &Stage::title).field("seconds", &Stage::seconds).field("marks", &Stage::marks);
  TypeBuilder<StageList>::component("StageList").field("stages", &StageList::stages);
}

}  // namespace iw::test
