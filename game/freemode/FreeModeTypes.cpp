#include "game/freemode/FreeModeTypes.h"

#include "game/freemode/AdditionalWorks.h"
#include "game/freemode/CheckPoint.h"
#include "game/freemode/CustomizedRampHolder.h"
#include "game/freemode/FirstTrack.h"
#include "game/freemode/FreeModeTrack.h"
#include "game/freemode/RampEditorHud.h"
#include "game/freemode/TrackCodes.h"
#include "game/freemode/TrackCountDown.h"
#include "game/freemode/TrackSocketHolder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/BoatController.h"

namespace iw {

void registerFreeModeTypes() {
  registerEnum<CheckPointType>({{"Score", 0}, {"LastPoint", 1}, {"CityGround", 2}});

  TypeBuilder<TrackSocketHolder>::component("TrackSocketHolder")
      .field("NextPointRef", &TrackSocketHolder::NextPointRef)
      .field("PrevPointRef", &TrackSocketHolder::PrevPointRef)
      .op("getNextPostion", &TrackSocketHolder::getNextPostion)
      .op("GetPrevPosition", &TrackSocketHolder::GetPrevPosition);

  TypeBuilder<FirstTrack>::component("FirstTrack")
      .field("CountDownTemplate", &FirstTrack::CountDownTemplate)
      .field("CountDownObj", &FirstTrack::CountDownObj)
      .field("TracksLenth", &FirstTrack::TracksLenth)
      .field("AllTracks", &FirstTrack::AllTracks)
      .field("InGamePlay", &FirstTrack::InGamePlay)
      .field("Count", &FirstTrack::Count)
      .field("CountDownTime", &FirstTrack::CountDownTime)
      .field("car", &FirstTrack::car)
      .op("IsOut", &FirstTrack::IsOut)
      .op("Reset", &FirstTrack::Reset)
      .op("AddBaseInTracks", &FirstTrack::AddBaseInTracks)
      .op("RemoveBaseInTracks", &FirstTrack::RemoveBaseInTracks);

  // "type" names the component itself in scene files.
  TypeBuilder<CheckPoint>::component("CheckPoint").field("checkpointType", &CheckPoint::type);

  TypeBuilder<CheckPointLook>::component("CheckPointLook")
      .field("Gate", &CheckPointLook::Gate)
      .field("Banner", &CheckPointLook::Banner)
      .field("ScoreColor", &CheckPointLook::ScoreColor)
      .field("FinishColor", &CheckPointLook::FinishColor)
      .field("PlainColor", &CheckPointLook::PlainColor);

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
  TypeBuilder<AdditionalWorks>::component("AdditionalWorks")
      .field("TrackTemplate", &AdditionalWorks::TrackTemplate)
      .field("FirstTrack", &AdditionalWorks::FirstTrack)
      .field("Ramp", &AdditionalWorks::Ramp)
      .field("MaxTrackLimit", &AdditionalWorks::MaxTrackLimit)
      .field("PlusBtn", &AdditionalWorks::PlusBtn)
      .field("MinusBtn", &AdditionalWorks::MinusBtn)
      .field("AttachBtn", &AdditionalWorks::AttachBtn)
      .field("OtherCamTarget", &AdditionalWorks::OtherCamTarget)
      .computed("Level", [](AdditionalWorks& a) { return a.level(); })
      .op("RotateRamp", &AdditionalWorks::RotateRamp)
      .op("Plus", &AdditionalWorks::Plus)
      .op("Minus", &AdditionalWorks::Minus)
      .op("AttachAnOther", &AdditionalWorks::AttachAnOther)
      .op("Done", &AdditionalWorks::Done)
      .op("Restart", &AdditionalWorks::Restart);

  TypeBuilder<CustomizedRampHolder>::component("CustomizedRampHolder")
      .field("LastRamp", &CustomizedRampHolder::LastRamp)
      .op("AnyCustomRampExists", &CustomizedRampHolder::AnyCustomRampExists)
      .op("GetLastRamp", &CustomizedRampHolder::GetLastRamp);

  TypeBuilder<FreeModeTrack>::component("FreeModeTrack")
      .field("DefaultTrack", &FreeModeTrack::DefaultTrack)
      .field("TrackTemplate", &FreeModeTrack::TrackTemplate)
      .computed("showingCustomTrack", [](FreeModeTrack& t) { return t.showingCustomTrack(); })
      .computed("showingSavedTrack", [](FreeModeTrack& t) { return t.showingSavedTrack(); })
      .op("RideDefault", &FreeModeTrack::RideDefault);
  TypeBuilder<SavedTrackList>::component("SavedTrackList")
      .field("Track", &SavedTrackList::Track)
      .field("Panel", &SavedTrackList::Panel)
      .field("Rows", &SavedTrackList::Rows)
      .field("EmptyText", &SavedTrackList::EmptyText)
      .field("NowText", &SavedTrackList::NowText)
      .computed("shownCount", [](SavedTrackList& l) { return l.shownCount(); })
      .op("Open", &SavedTrackList::Open)
      .op("Close", &SavedTrackList::Close)
      .op("RideRow", &SavedTrackList::RideRow)
      .op("RideDefault", &SavedTrackList::RideDefault);
  TypeBuilder<FreeModeHud>::component("FreeModeHud")
      .field("CurrencyText", &FreeModeHud::CurrencyText)
      .field("SessionText", &FreeModeHud::SessionText);
  TypeBuilder<FreeModeNavigation>::component("FreeModeNavigation")
      .op("Home", &FreeModeNavigation::Home)
      .op("OpenRampEditor", &FreeModeNavigation::OpenRampEditor);

  TypeBuilder<TrackCountDown>::component("TrackCountDown")
      .field("Label", &TrackCountDown::Label)
      .field("Seconds", &TrackCountDown::Seconds)
      .field("Message", &TrackCountDown::Message);
  TypeBuilder<TrackEditorCamera>::component("TrackEditorCamera")
      .field("target", &TrackEditorCamera::target)
      .field("offset", &TrackEditorCamera::offset)
      .field("lookOffset", &TrackEditorCamera::lookOffset)
      .field("smoothing", &TrackEditorCamera::smoothing);
  TypeBuilder<RampEditorHud>::component("RampEditorHud")
      .field("Editor", &RampEditorHud::Editor)
      .field("PiecesText", &RampEditorHud::PiecesText)
      .field("TiltText", &RampEditorHud::TiltText);
}

}  // namespace iw
