/*
 * Stands between the editor's HOME and restart buttons and the scene load that would drop an
 * unsaved track. A request goes straight through when there is nothing to lose; otherwise ask()
 * stores it in pending_, opens the prompt and blocks the buttons behind it. The answers all pass
 * through close(), which undoes that, and the two leaving ones then carry out the stored request
 * with go().
 */
#include "game/freemode/EditorLeaveGuard.h"

#include "game/freemode/AdditionalWorks.h"
#include "game/freemode/TrackCodes.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"

namespace iw {

void EditorLeaveGuard::start() {
  if (Entity* p = Prompt.get()) p->setActive(false);
}

bool EditorLeaveGuard::asking() const { return pending_ != Pending::None; }

void EditorLeaveGuard::Home() {
  AdditionalWorks* ed = Editor.get();
  if (ed && ed->unsaved()) ask(Pending::Home);
  else go(Pending::Home);
}

void EditorLeaveGuard::RestartTrack() {
  AdditionalWorks* ed = Editor.get();
  if (ed && ed->unsaved()) ask(Pending::Restart);
  else go(Pending::Restart);
}

void EditorLeaveGuard::ask(Pending p) {
  Entity* panel = Prompt.get();
  if (!panel) {
    // No way to ask: keeping the track is the safe side.
    log::warn("EditorLeaveGuard: no prompt panel; staying in the editor with the unsaved track");
    return;
  }
  // The first question stands. Asking twice would also empty disabled_ while its buttons are off,
  // and close() could then no longer switch them on.
  if (asking()) return;
  pending_ = p;
  if (ui::Text* q = QuestionText.get()) q->text = p == Pending::Home ? LeaveQuestion : RestartQuestion;
  if (ui::Text* l = LeaveLabel.get()) l->text = p == Pending::Home ? "LEAVE" : "START OVER";
  // The editor's keys (Escape on HOME, Space on ATTACH...) must not act behind the question.
  disabled_.clear();
  // Only buttons that were usable are noted, so close() does not enable one that was already off
  // for another reason.
  for (const Ref<ui::Button>& r : Behind)
    if (ui::Button* b = r.get(); b && b->interactable) {
      b->interactable = false;
      disabled_.push_back(b);
    }
  panel->setActive(true);
}

void EditorLeaveGuard::close() {
  pending_ = Pending::None;
  for (ui::Button* b : disabled_) b->interactable = true;
  disabled_.clear();
  if (Entity* p = Prompt.get()) p->setActive(false);
}

// Carries out the request without further checks. A restart with no editor set reloads the active
// scene here, just as AdditionalWorks::Restart() does.
void EditorLeaveGuard::go(Pending p) {
  if (p == Pending::Home) world().loadScene("MainMenu");
  else if (AdditionalWorks* ed = Editor.get()) ed->Restart();
  else world().loadScene(world().activeScene().name);
}

void EditorLeaveGuard::KeepBuilding() { close(); }

void EditorLeaveGuard::SaveAndLeave() {
  // Copied first, because close() resets pending_.
  const Pending p = pending_;
  TrackCodes* codes = Codes.get();
  AdditionalWorks* ed = Editor.get();
  if (codes) codes->Save();
  // Only a track that is now kept may be left behind.
  if (!ed || ed->unsaved()) {
    log::warn("EditorLeaveGuard: the track could not be saved; staying in the editor");
    close();
    return;
  }
  close();
  // With no question open there is no stored request, and leaving then means the main menu.
  go(p == Pending::None ? Pending::Home : p);
}

void EditorLeaveGuard::LeaveAnyway() {
  const Pending p = pending_;
  close();
  go(p == Pending::None ? Pending::Home : p);
}

void EditorLeaveGuard::describe() {
  TypeBuilder<EditorLeaveGuard>::component("EditorLeaveGuard")
      .field("Editor", &EditorLeaveGuard::Editor)
      .field("Codes", &EditorLeaveGuard::Codes)
      .field("Prompt", &EditorLeaveGuard::Prompt)
      .field("QuestionText", &EditorLeaveGuard::QuestionText)
      .field("LeaveLabel", &EditorLeaveGuard::LeaveLabel)
      .field("Behind", &EditorLeaveGuard::Behind)
      .field("LeaveQuestion", &EditorLeaveGuard::LeaveQuestion)
      .field("RestartQuestion", &EditorLeaveGuard::RestartQuestion)
      .computed("asking", [](EditorLeaveGuard& g) { return g.asking(); })
      .op("Home", &EditorLeaveGuard::Home)
      .op("RestartTrack", &EditorLeaveGuard::RestartTrack)
      .op("KeepBuilding", &EditorLeaveGuard::KeepBuilding)
      .op("SaveAndLeave", &EditorLeaveGuard::SaveAndLeave)
      .op("LeaveAnyway", &EditorLeaveGuard::LeaveAnyway);
}

}  // namespace iw
