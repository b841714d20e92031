#include "app/App.h"

namespace iw {
int runApp(int, char**) { return 0; }
}  // namespace iw
