#pragma once
// Small helpers shared by the fuzz targets.
#include <cstddef>
#include <cstdint>
#include <string>

namespace iw::fuzz {

// A fresh private folder under $TMPDIR (or /tmp) that lives for the whole fuzzing process.
std::string makeScratchDir(const char* tag);
void writeBytes(const std::string& path, const uint8_t* data, size_t size);
// Removes everything inside dir, keeping dir itself.
void clearDir(const std::string& dir);
// The engine's log is silenced: a fuzzer prints millions of expected load errors.
void quietLog();

}  // namespace iw::fuzz
