#pragma once
// Tracks that last and travel: the ramp editor's track as a share code (copied to and pasted from
// the clipboard), and up to ten tracks kept in the saved progress, each with a name.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"

namespace iw {
namespace ui {
class Text;
}
class AdditionalWorks;

class TrackCodes : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  static constexpr int kSlots = 10;

  Ref<AdditionalWorks> Editor;
  Ref<ui::Text> MessageText;  // what the last SHARE, LOAD, SAVE or TRACKS press did

  // The share code of the track in the editor.
  std::string Export();
  // Builds the code's track in the editor; false (and nothing changed) for a damaged or foreign code.
  bool Import(std::string code);
  // SHARE: the code to the clipboard. LOAD: the clipboard's code into the editor.
  void Share();
  bool Load();
  // SAVE: keeps the track in the next free slot (or over the oldest), named "TRACK n" until renamed.
  void Save();
  // Names the track saved or opened last; letters, digits and spaces, at most 20.
  bool Rename(std::string name);
  // TRACKS: opens the next saved track in the editor, in slot order; false when none is saved.
  bool NextSaved();
  int32_t savedCount() const;

  static std::string slotKey(int slot);

 private:
  void say(const std::string& text);
  int current_ = -1;  // the slot saved or opened last
};

}  // namespace iw
