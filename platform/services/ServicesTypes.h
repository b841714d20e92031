#pragma once

namespace iw {
// The settings record of data/Services.json.
void registerServicesTypes();
}  // namespace iw
