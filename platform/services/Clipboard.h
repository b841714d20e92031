#pragma once
// The system clipboard (share codes are copied and pasted through it). Runs without a window keep
// a clipboard of their own, so scripts and tests see the same behaviour.
#include <string>

namespace iw::clipboard {

bool setText(const std::string& text);
std::string getText();

}  // namespace iw::clipboard
