/*
 * Reads a whole asset through SDL's RWops into a string, under a size limit. A file of known size
 * is read into a buffer sized up front; otherwise it is read in chunks until the end.
 */
#include "platform/core/AssetFile.h"

#include <SDL_error.h>
#include <SDL_rwops.h>

namespace iw::assets {

bool readFile(const std::string& path, std::string& out, std::string* error, size_t maxBytes) {
  out.clear();
  // Clears out, so no partial data is left behind. It does not close the stream; once that is
  // open, each failing path closes it first.
  auto fail = [&](const std::string& why) {
    out.clear();
    if (error) *error = path + ": " + why;
    return false;
  };
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) return fail("cannot open file");
  const Sint64 size = SDL_RWsize(rw);
  // A folder opens on some systems and reports a nonsense size.
  const Sint64 kMaxAsset = Sint64(maxBytes);
  if (size > kMaxAsset) {
    SDL_RWclose(rw);
    return fail("not a file, or larger than " + std::to_string(maxBytes >> 20) + " MB; not read");
  }
  if (size > 0) {
    out.resize(size_t(size));
    size_t got = 0;
    // One read may return less than asked for, so it repeats until the buffer is full or nothing
    // more comes.
    while (got < out.size()) {
      const size_t n = SDL_RWread(rw, out.data() + got, 1, out.size() - got);
      if (n == 0) break;
      got += n;
    }
    out.resize(got);
    if (got != size_t(size)) {
      SDL_RWclose(rw);
      return fail("read error");
    }
  } else {
    // Size unknown (a stream): read in chunks until the end.
    char buf[16384];
    for (;;) {
      const size_t n = SDL_RWread(rw, buf, 1, sizeof buf);
      if (n == 0) break;
      out.append(buf, n);
      // Checked after each chunk, so an endless stream overshoots the limit by at most 16384 bytes
      // before it is refused.
      if (Sint64(out.size()) > kMaxAsset) {
        SDL_RWclose(rw);
        return fail("larger than " + std::to_string(maxBytes >> 20) + " MB; not read");
      }
    }
  }
  SDL_RWclose(rw);
  return true;
}

}  // namespace iw::assets
