#pragma once
// Asks before the ramp editor throws away a track the player built and has not saved: HOME,
// Escape, pad B and RESTART come here first. KEEP BUILDING (the safe choice, focused) closes the
// prompt; SAVE & LEAVE keeps the track in MY TRACKS first; LEAVE goes without it.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"

namespace iw {
namespace ui {
class Button;
class Text;
}  // namespace ui
class AdditionalWorks;
class TrackCodes;

class EditorLeaveGuard : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  Ref<AdditionalWorks> Editor;
  Ref<TrackCodes> Codes;
  Ref<Entity> Prompt;           // the question panel, hidden until needed
  Ref<ui::Text> QuestionText;   // says what would be lost
  Ref<ui::Text> LeaveLabel;     // LEAVE or START OVER
  // The editor's own buttons: they take no key or press while the question is up.
  std::vector<Ref<ui::Button>> Behind;
  std::string LeaveQuestion = "Leave without saving your track?";
  std::string RestartQuestion = "Start over without saving your track?";

  // HOME (Escape, pad B): to the main menu, asking first when the track is unsaved.
  void Home();
  // RESTART: a fresh editor, asking first when the track is unsaved.
  void RestartTrack();
  // The prompt's buttons.
  void KeepBuilding();
  void SaveAndLeave();
  void LeaveAnyway();

  bool asking() const;
  void start() override;

 private:
  enum class Pending { None, Home, Restart };
  void ask(Pending p);
  void close();
  void go(Pending p);
  Pending pending_ = Pending::None;
  std::vector<ui::Button*> disabled_;
};

}  // namespace iw
