/*
 * Turns a list of tilts into a short code that players can type, and back. A code is the prefix,
 * one digit for the number of pieces, one per tilt and three check characters: tilts 0 and 1 give
 * RT201 plus three, eight in all. Both directions use the same checksum() over everything before
 * it.
 */
#include "game/freemode/TrackCode.h"

#include <cctype>
#include <cstdint>

namespace iw::trackcode {

namespace {
constexpr const char* kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr const char* kPrefix = "RT";

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

// CRC-16/CCITT: every single changed character and every swap of two neighbours changes it.
uint16_t crc16(const std::string& s) {
  uint16_t crc = 0xFFFF;
  for (unsigned char c : s) {
    crc ^= uint16_t(c) << 8;
    for (int i = 0; i < 8; ++i) crc = uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

std::string checksum(const std::string& body) {
  int v = crc16(body) % (36 * 36 * 36);
  // The remainder is at most 46655, which is ZZZ in base 36, so three digits always hold it; small
  // values keep their leading zeros.
  std::string out(3, '0');
  for (int i = 2; i >= 0; --i, v /= 36) out[size_t(i)] = kDigits[v % 36];
  return out;
}
}  // namespace

std::string encode(const std::vector<int>& tilts) {
  if (tilts.empty() || tilts.size() > size_t(kMaxPieces)) return {};
  std::string body = kPrefix;
  // One character holds the count and one each tilt, so kMaxPieces and kMaxTilt must not exceed
  // 35.
  body += kDigits[tilts.size()];
  for (int t : tilts) {
    if (t < 0 || t > kMaxTilt) return {};
    body += kDigits[t];
  }
  return body + checksum(body);
}

bool decode(const std::string& raw, std::vector<int>& tilts, std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (raw.size() > 200) return fail("That is not a track code: it is far too long.");
  std::string code;
  for (char c : raw) {
    if (c == ' ' || c == '-' || c == '\n' || c == '\r' || c == '\t') continue;
    if (!std::isalnum(static_cast<unsigned char>(c))) return fail("A track code has only letters and digits.");
    code += char(std::toupper(static_cast<unsigned char>(c)));
  }
  if (code.size() < 2 + 1 + 1 + 3 || code.compare(0, 2, kPrefix) != 0) return fail("That is not a track code.");
  const int count = digitValue(code[2]);
  if (count < 1 || count > kMaxPieces) return fail("That is not a track code.");
  if (code.size() != size_t(3 + count + 3)) return fail("That track code is damaged: letters are missing or extra.");
  const std::string body = code.substr(0, size_t(3 + count));
  if (code.compare(body.size(), 3, checksum(body)) != 0) return fail("That track code is damaged: check it letter by letter.");
  std::vector<int> out;
  for (int i = 0; i < count; ++i) {
    const int t = digitValue(body[size_t(3 + i)]);
    // A matching checksum does not prove the range, so each tilt is still checked.
    if (t < 0 || t > kMaxTilt) return fail("That track code is damaged: a tilt is out of range.");
    out.push_back(t);
  }
  // Assigned only at the end: a failed decode leaves the caller's list unchanged.
  tilts = std::move(out);
  return true;
}

}  // namespace iw::trackcode
