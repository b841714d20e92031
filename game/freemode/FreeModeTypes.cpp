/*
 * Registers the component types of the free mode and the ramp editor by calling the static
 * describe() of each, which passes its name, fields and operations to TypeBuilder.
 */
#include "game/freemode/FreeModeTypes.h"

#include "game/freemode/AdditionalWorks.h"
#include "game/freemode/CheckPoint.h"
#include "game/freemode/CustomizedRampHolder.h"
#include "game/freemode/EditorLeaveGuard.h"
#include "game/freemode/FirstTrack.h"
#include "game/freemode/FreeModeTrack.h"
#include "game/freemode/RampDeck.h"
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
  TrackSocketHolder::describe();
  FirstTrack::describe();
  CheckPoint::describe();
  CheckPointLook::describe();
  TrackCodes::describe();
  AdditionalWorks::describe();
  CustomizedRampHolder::describe();
  FreeModeTrack::describe();
  SavedTrackList::describe();
  FreeModePause::describe();
  FreeModeHud::describe();
  FreeModeNavigation::describe();
  TrackCountDown::describe();
  TrackEditorCamera::describe();
  RampEditorHud::describe();
  RampDeck::describe();
  EditorLeaveGuard::describe();
}

}  // namespace iw
