#include "platform/core/CoreTypes.h"

namespace iw {

void registerCoreTypes() {}

}  // namespace iw
