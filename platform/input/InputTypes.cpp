/*
 * Registers the names and numbers of the mouse button, gamepad axis and gamepad button enums with
 * the reflection system.
 */
#include "platform/input/InputTypes.h"

#include "platform/core/Reflection.h"
#include "platform/input/Input.h"

namespace iw {

void registerInputTypes() {
  // The numbers must equal the enumerator values in Input.h, so reordering an enum there means
  // changing them here. The Count end markers are left out, as they are no real choice.
  registerEnum<MouseButton>({{"Left", 0}, {"Right", 1}, {"Middle", 2}});
  registerEnum<GamepadAxis>({{"LeftX", 0}, {"LeftY", 1}, {"RightX", 2}, {"RightY", 3}, {"LeftTrigger", 4}, {"RightTrigger", 5}});
  registerEnum<GamepadButton>({{"A", 0}, {"B", 1}, {"X", 2}, {"Y", 3}, {"Back", 4}, {"Guide", 5}, {"Start", 6},
                               {"LeftStick", 7}, {"RightStick", 8}, {"LeftShoulder", 9}, {"RightShoulder", 10},
                               {"DpadUp", 11}, {"DpadDown", 12}, {"DpadLeft", 13}, {"DpadRight", 14}});
}

}  // namespace iw
