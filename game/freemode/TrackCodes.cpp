/*
 * Moves a ramp track between the editor, the clipboard and the store's slots, in each case as the
 * text made by trackcode. Share and Save take the track out through Export; Load and NextSaved
 * bring one in through Import, which decodes the whole code before it touches the editor. current_
 * ties the name field to a slot: Save and NextSaved set it, a successful Load clears it, and
 * Rename refuses to work without it.
 */
#include "game/freemode/TrackCodes.h"

#include <cctype>

#include "game/freemode/AdditionalWorks.h"
#include "game/freemode/TrackCode.h"
#include "game/level/Progress.h"
#include "platform/core/Log.h"
#include "platform/services/Clipboard.h"
#include "platform/store/Store.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"

namespace iw {

namespace {
// A slot holds "NAME|CODE".
bool splitSlot(const std::string& v, std::string& name, std::string& code) {
  // The first bar is the separator. Names from cleanName cannot hold one, so a name never cuts the
  // code short. Without a bar both outputs stay as they were; with a bad code they have already
  // been overwritten.
  const size_t bar = v.find('|');
  if (bar == std::string::npos) return false;
  name = v.substr(0, bar);
  code = v.substr(bar + 1);
  std::vector<int> tilts;
  return trackcode::decode(code, tilts);
}
}  // namespace

std::string TrackCodes::slotKey(int slot) { return "SavedTrack" + std::to_string(slot); }

bool TrackCodes::savedTrack(const Store& store, int slot, std::string& name, std::vector<int>& tilts) {
  const std::string v = store.getString(slotKey(slot));
  const size_t bar = v.find('|');
  if (bar == std::string::npos) return false;
  name = v.substr(0, bar);
  return trackcode::decode(v.substr(bar + 1), tilts);
}

// Unwanted characters go first, so spaces behind them count as leading: "_ my boat!" becomes "MY
// BOAT".
std::string TrackCodes::cleanName(const std::string& name) {
  std::string clean;
  for (char c : name)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '-') clean += char(std::toupper(static_cast<unsigned char>(c)));
  const size_t first = clean.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  // The length counts from the first kept character. The cut can end just after a space, so the
  // tail is trimmed after it, not before.
  clean = clean.substr(first, kMaxName);
  while (!clean.empty() && clean.back() == ' ') clean.pop_back();
  return clean;
}

void TrackCodes::showName(const std::string& name) {
  if (ui::TextField* f = NameField.get()) {
    f->blur();  // the name is kept: editing is over
    f->setText(name);
  }
}

void TrackCodes::say(const std::string& text) {
  if (ui::Text* t = MessageText.get()) t->text = text;
  log::info("track: {}", text);
}

// Empty both without an editor and for tilts that encode rejects, so callers need just one test.
std::string TrackCodes::Export() {
  AdditionalWorks* ed = Editor.get();
  return ed ? trackcode::encode(ed->tilts()) : std::string();
}

bool TrackCodes::Import(std::string code) {
  AdditionalWorks* ed = Editor.get();
  std::vector<int> tilts;
  std::string why;
  if (!trackcode::decode(code, tilts, &why)) {
    say(why);
    return false;
  }
  // Reached only with a decoded track; a missing editor and a refused rebuild give the player the
  // same message.
  if (!ed || !ed->rebuild(tilts)) {
    say("That track cannot be built here.");
    return false;
  }
  say("Track loaded: " + std::to_string(tilts.size()) + " pieces.");
  return true;
}

void TrackCodes::Share() {
  const std::string code = Export();
  if (code.empty()) return say("There is no track to share.");
  clipboard::setText(code);
  say("Code copied: " + code);
}

bool TrackCodes::Load() {
  const std::string code = clipboard::getText();
  if (code.empty()) {
    say("Copy a track code first, then press LOAD.");
    return false;
  }
  // Import has shown its own message by now, so a failure leaves the current slot and the name
  // field alone.
  const bool ok = Import(code);
  if (ok) {
    // A pasted track is nobody's saved one yet: SAVE gives it its own name.
    current_ = -1;
    showName("");
  }
  return ok;
}

int32_t TrackCodes::savedCount() const {
  Store& s = progress(*this);
  int32_t n = 0;
  std::string name, code;
  // Each bool adds 0 or 1, so a slot whose code no longer decodes is not counted.
  for (int i = 0; i < kSlots; ++i) n += splitSlot(s.getString(slotKey(i)), name, code);
  return n;
}

void TrackCodes::Save() {
  const std::string code = Export();
  if (code.empty()) return say("There is no track to save.");
  Store& s = progress(*this);
  std::string name, old;
  int slot = -1;
  // Stops at the first slot that does not decode, so a damaged slot counts as free and is written
  // over.
  for (int i = 0; i < kSlots && slot < 0; ++i)
    if (!splitSlot(s.getString(slotKey(i)), name, old)) slot = i;
  if (slot < 0) {
    // All full: the one after the last saved goes, so the oldest is replaced first.
    slot = int(s.getInt("SavedTrackNext", 0)) % kSlots;
    // The remainder keeps its sign in C++: a stored -3 gives -3 % 10 = -3, which is no slot.
    if (slot < 0) slot = 0;
  }
  const ui::TextField* field = NameField.get();
  // The search above may have left another slot's name in name, so it is set afresh here.
  name = field ? cleanName(field->text) : std::string();
  if (name.empty()) name = "TRACK " + std::to_string(slot + 1);
  Store::Batch save(s);  // the track and the rotation of slots change together
  s.setString(slotKey(slot), name + "|" + code);
  // Written for free slots too, so the rotation follows the last save; after slot 9 it wraps to (9
  // + 1) % 10 = 0.
  s.setInt("SavedTrackNext", (slot + 1) % kSlots);
  current_ = slot;
  if (AdditionalWorks* ed = Editor.get()) ed->markKept();
  showName(name);
  say("Saved as " + name + ".");
}

bool TrackCodes::Rename(std::string name) {
  const std::string clean = cleanName(name);
  Store& s = progress(*this);
  std::string oldName, code;
  // Besides checking the slot, this fetches the code that is written back unchanged under the new
  // name.
  if (current_ < 0 || !splitSlot(s.getString(slotKey(current_)), oldName, code)) {
    say("Save the track first, or open one from MY TRACKS, to rename it.");
    return false;
  }
  if (clean.empty()) {
    showName(oldName);
    say("Type a name: letters, digits, spaces and dashes.");
    return false;
  }
  s.setString(slotKey(current_), clean + "|" + code);
  showName(clean);
  say("Renamed to " + clean + ".");
  return true;
}

void TrackCodes::RenameFromField() {
  if (ui::TextField* f = NameField.get()) Rename(f->text);
}

bool TrackCodes::NextSaved() {
  Store& s = progress(*this);
  std::string name, code;
  for (int k = 1; k <= kSlots; ++k) {
    // Starts after the current slot and wraps. With none open, (-1 + 1 + 10) % 10 = 0 is tried
    // first. The last step, k = kSlots, comes back to the open slot, so a lone saved track opens
    // again.
    const int slot = (current_ + k + kSlots) % kSlots;
    if (!splitSlot(s.getString(slotKey(slot)), name, code)) continue;
    // The code has decoded already, so a failure comes from the editor. The search ends there,
    // with Import's message showing and current_ unchanged.
    if (!Import(code)) return false;
    current_ = slot;
    if (AdditionalWorks* ed = Editor.get()) ed->markKept();
    showName(name);
    say(name + " (" + std::to_string(savedCount()) + " saved)");
    return true;
  }
  say("No saved tracks yet: build one and press SAVE.");
  return false;
}

void TrackCodes::describe() {
  TypeBuilder<TrackCodes>::component("TrackCodes")
      .field("Editor", &TrackCodes::Editor)
      .field("MessageText", &TrackCodes::MessageText)
      .field("NameField", &TrackCodes::NameField)
      .computed("savedCount", [](TrackCodes& t) { return t.savedCount(); })
      .op("Export", &TrackCodes::Export)
      .op("Import", &TrackCodes::Import)
      .op("Share", &TrackCodes::Share)
      .op("Load", &TrackCodes::Load)
      .op("RenameFromField", &TrackCodes::RenameFromField)
      .op("Save", &TrackCodes::Save)
      .op("Rename", &TrackCodes::Rename)
      .op("NextSaved", &TrackCodes::NextSaved);
}

}  // namespace iw
