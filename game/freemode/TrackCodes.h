#pragma once
// Tracks that last and travel: the ramp editor's track as a share code (copied to and pasted from
// the clipboard), and up to ten tracks kept in the saved progress, each with a name.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"

namespace iw {
namespace ui {
class Text;
class TextField;
}
class AdditionalWorks;
class Store;

class TrackCodes : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  static constexpr int kSlots = 10;

  Ref<AdditionalWorks> Editor;
  Ref<ui::Text> MessageText;  // what the last SHARE, LOAD, SAVE or TRACKS press did
  Ref<ui::TextField> NameField;  // the name SAVE gives and RENAME sets; shows the open track's name

  static constexpr int kMaxName = 24;
  // A name as kept: letters (as capitals), digits, spaces and dashes, trimmed, at most kMaxName;
  // empty when nothing is left.
  static std::string cleanName(const std::string& name);

  // The share code of the track in the editor.
  std::string Export();
  // Builds the code's track in the editor; false (and nothing changed) for a damaged or foreign code.
  bool Import(std::string code);
  // SHARE: the code to the clipboard. LOAD: the clipboard's code into the editor.
  void Share();
  bool Load();
  // SAVE: keeps the track in the next free slot (or over the oldest), under the name typed in
  // NameField, or "TRACK n" when none is typed.
  void Save();
  // Names the track saved or opened last (see cleanName); false, and nothing changed, when no
  // track is saved or open or nothing of the name is left.
  bool Rename(std::string name);
  // RENAME: Rename with the name typed in NameField.
  void RenameFromField();
  // TRACKS: opens the next saved track in the editor, in slot order; false when none is saved.
  bool NextSaved();
  int32_t savedCount() const;

  static std::string slotKey(int slot);
  // The saved track of a slot; false for an empty or damaged slot.
  static bool savedTrack(const Store& store, int slot, std::string& name, std::vector<int>& tilts);

 private:
  void say(const std::string& text);
  void showName(const std::string& name);
  int current_ = -1;  // the slot saved or opened last
};

}  // namespace iw
