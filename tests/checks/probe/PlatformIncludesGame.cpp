// Compiled as part of an engine module by the layering test; it must not compile.
#include "platform/store/Store.h"
#include "game/level/GameManager.h"
