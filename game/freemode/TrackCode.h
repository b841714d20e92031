#pragma once
// Share codes of ramp tracks: the tilt step of every piece, base first, as a short text of
// letters and digits with a checksum, so a track can be read out, typed or pasted elsewhere.
//
//   "RT" | piece count (one base-36 digit, 1..30) | one base-36 digit per piece (tilt 0..12)
//        | checksum (three base-36 digits of a CRC-16 over everything before it)
//
// 30 pieces make 36 characters. Reading ignores case, spaces and dashes.
#include <string>
#include <vector>

namespace iw::trackcode {

constexpr int kMaxPieces = 30;
constexpr int kMaxTilt = 12;

// Empty when the levels cannot be a track (no piece, too many, a tilt out of 0..12).
std::string encode(const std::vector<int>& tilts);
// False with a reason for the player when the code is damaged or not a track code; tilts is then
// left as it was.
bool decode(const std::string& code, std::vector<int>& tilts, std::string* why = nullptr);

}  // namespace iw::trackcode
