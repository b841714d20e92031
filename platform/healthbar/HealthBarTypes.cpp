/*
 * Forwards to HealthBar::describe(), which holds the list of registered fields and operations.
 */
#include "platform/healthbar/HealthBarTypes.h"

#include "platform/healthbar/HealthBar.h"

namespace iw {

void registerHealthBarTypes() {
  HealthBar::describe();
}

}  // namespace iw
