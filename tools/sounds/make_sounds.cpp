// Synthesizes every sound effect and music loop of Ironwake and writes them as WAV files.
//
//   make_sounds --out DIR [--seed N]   write all files into DIR
//   make_sounds --check DIR            read them back and verify format, level and loop seams
//
// Output is mono 16-bit PCM at 22050 Hz. Everything is computed from a seeded generator, so a
// fixed seed always gives byte-identical files. Loops are rendered into circular buffers and
// their effects run twice around the loop, so a tail at the end continues seamlessly at the start.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Changing this rate is not enough to move the program to another one. The reverb delays, the DC
// blocker's coefficient and the echo's filter are fixed numbers that suit 22050 Hz and do not
// follow this constant.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// As a gain this is 10^(-1/20) = 0.891, so a finished file peaks near 29204 of 32767. checkAll
// tests the peak against its own literal window of -1.6 to -0.4 dB, which has to move with this
// value.
constexpr double kPeakDb = -1.0;
constexpr std::uint64_t kDefaultSeed = 20240611;

using Buf = std::vector<double>;

// splitmix64: small, fast, and identical on every platform (std distributions are not).
class Rng {
 public:
  // The whole state is one 64-bit number, so a generator is fully described by its seed, and a
  // copied Rng repeats the same values from that point on.
  explicit Rng(std::uint64_t seed) : s_(seed) {}
  std::uint64_t next() {
    // The state steps by a fixed odd constant and wraps modulo 2^64, so it passes through all 2^64
    // values before repeating. The mixing below works on a copy and leaves the state alone.
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Keeps the top 53 bits, which a double holds exactly, and divides by 2^53. The result lies in
  // [0,1) and cannot round up to 1.0.
  double uni() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  double bi() { return uni() * 2.0 - 1.0; }
  double range(double a, double b) { return a + (b - a) * uni(); }

 private:
  std::uint64_t s_;
};

// Folds the bytes of a string into 64 bits, relying on unsigned wraparound. Reading them as
// unsigned char gives the same result whether plain char is signed or not. writeAll mixes the hash
// into the seed, so renaming a sound also changes its random stream.
std::uint64_t fnv1a(const std::string& s) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Rounds to the nearest sample, so 0.06 s gives 1323. The argument must not be negative, since the
// result is unsigned.
std::size_t samples(double sec) { return static_cast<std::size_t>(std::lround(sec * kRate)); }
// Note 69 is A4 at 440 Hz and 12 steps double the frequency, so 81 gives 880. Fractions are
// allowed for detuning.
double midiHz(double m) { return 440.0 * std::pow(2.0, (m - 69.0) / 12.0); }
// Amplitude decibels, not power: -20 dB gives 0.1 and 0 dB gives 1.
double dbGain(double db) { return std::pow(10.0, db / 20.0); }

// ---------------------------------------------------------------------------------------------
// Building blocks

struct Phasor {
  // Measured in cycles rather than radians. A caller can set it before the first step to choose
  // the starting phase, as padVoice and lead do.
  double p = 0.0;
  // Returns the phase in [0,1) and advances by one sample at frequency hz.
  double step(double hz) {
    const double out = p;
    p += hz / kRate;
    // Dropping whole cycles keeps the phase small, so precision does not fade over long notes, and
    // the range holds for a negative frequency too.
    p -= std::floor(p);
    return out;
  }
};

// Correction for a jump that happens where phase t wraps, with dt being the phase step per sample.
// It is nonzero only within one sample of the wrap: at t = 0 it is -1, just below t = 1 it
// approaches +1. A saw, which would leap from +1 to -1 there, therefore passes through 0. dt has
// to stay below 0.5 or the two zones overlap.
double polyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Band-limited saw and square so high notes do not alias at our low sample rate.
double saw(double ph, double dt) { return 2.0 * ph - 1.0 - polyBlep(ph, dt); }
double square(double ph, double dt, double pw = 0.5) {
  double v = ph < pw ? 1.0 : -1.0;
  v += polyBlep(ph, dt);
  // The falling edge sits at ph = pw, so the phase is shifted to put that edge at 0 before the
  // correction is taken. With pw = 0.5 and ph = 0.5 the shifted phase is fmod(1.0, 1.0) = 0.
  // Adding 1.0 first keeps the argument from going negative, and pw must lie strictly between 0
  // and 1.
  v -= polyBlep(std::fmod(ph + 1.0 - pw, 1.0), dt);
  return v;
}
double sine(double ph) { return std::sin(kTwoPi * ph); }

struct Adsr {
  // a, d and r are times in seconds and s is a level from 0 to 1. The release r must be above zero
  // because adsr divides by it.
  double a, d, s, r;
};

// Envelope level at time t of a note held for `hold` seconds; release follows the hold.
double adsr(const Adsr& e, double t, double hold) {
  // Level while the note is down: a straight rise to 1 over a, a straight fall to s over d, then
  // s. A zero a or d skips its branch, so neither can divide by zero.
  auto held = [&](double x) {
    if (x < e.a) return x / e.a;
    x -= e.a;
    if (x < e.d) return 1.0 - (1.0 - e.s) * (x / e.d);
    return e.s;
  };
  if (t < 0.0) return 0.0;
  if (t < hold) return held(t);
  const double x = (t - hold) / e.r;
  if (x >= 1.0) return 0.0;
  // The release starts from whatever level the note had reached, so letting go in mid-attack
  // causes no jump. With a = 0.07 and hold = 0.035 it begins at 0.5, and halfway through the
  // release a quarter of that remains.
  return held(hold) * (1.0 - x) * (1.0 - x);
}

// Ramp that reaches zero exactly at `len`, so voices cut off at a fixed length never click.
double tailFade(double t, double len, double fadeSec) {
  const double left = len - t;
  if (left >= fadeSec) return 1.0;
  if (left <= 0.0) return 0.0;
  // Half a cosine period, equal to 1 where the fade begins, 0.5 halfway and 0 at the end. It meets
  // the constant part above without a corner.
  return 0.5 - 0.5 * std::cos(kPi * left / fadeSec);
}

// Topology-preserving state-variable filter: stays stable while the cutoff moves every sample.
struct Svf {
  // Memory of the two integrators. Each voice or effect needs its own Svf, since sharing one would
  // mix the histories of two signals.
  double ic1 = 0.0, ic2 = 0.0;
  struct Out {
    double lp, bp, hp;
  };
  Out run(double x, double fc, double q) {
    // tan() grows without bound as fc nears half the sample rate, so the cutoff stops at 0.45 *
    // 22050 = 9922.5 Hz. The noise sweep in sfxPickupBoost, which heads for 10000 Hz, runs into
    // this limit at its very end.
    fc = std::clamp(fc, 10.0, 0.45 * kRate);
    const double g = std::tan(kPi * fc / kRate);
    // q must not be zero. A higher q narrows the peak and also raises the band-pass output, whose
    // gain at the cutoff equals q.
    const double k = 1.0 / q;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = x - ic2;
    const double v1 = a1 * ic1 + a2 * v3;
    const double v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0 * v1 - ic1;
    ic2 = 2.0 * v2 - ic2;
    // The high-pass output is what remains of the input once the low-pass and the scaled band-pass
    // parts are taken out, so all three outputs come from a single update. Call run once per
    // sample and pick a field.
    return {v2, v1, x - k * v1 - v2};
  }
};

struct OnePole {
  double y = 0.0;
  double lp(double x, double fc) {
    y += (1.0 - std::exp(-kTwoPi * fc / kRate)) * (x - y);
    return y;
  }
};

struct DcBlock {
  double x1 = 0.0, y1 = 0.0;
  double run(double x) {
    // For a constant input x - x1 is 0, so the output shrinks by 0.57 percent per sample until the
    // offset is gone. Faster changes pass almost untouched.
    const double y = x - x1 + 0.9943 * y1;  // about 20 Hz
    x1 = x;
    y1 = y;
    return y;
  }
};

// Comb-and-allpass room (the classic eight parallel combs into four allpasses), tuned for 22050 Hz.
class Reverb {
 public:
  Reverb(double size, double feedback, double damp) : fb_(feedback), damp_(damp) {
    static constexpr std::array<int, 8> kComb = {558, 594, 638, 678, 711, 745, 778, 808};
    static constexpr std::array<int, 4> kAll = {278, 220, 170, 112};
    // The tuning numbers are sample counts scaled by size: with size 1.2 the first comb has 558 *
    // 1.2 = 670 cells after rounding. At least one cell is kept because run reads buf[pos] before
    // any check. The allpass lengths below ignore size.
    for (int c : kComb) combs_.push_back(Line{Buf(std::max<std::size_t>(1, samples(c * size / kRate)), 0.0)});
    for (int a : kAll) alls_.push_back(Line{Buf(static_cast<std::size_t>(a), 0.0)});
  }
  double run(double x) {
    // Keeps the sum of eight feedback combs moderate. The exact factor does not reach the result,
    // because addReverb and mixSong set the wet level by RMS afterwards.
    const double in = x * 0.1;
    double out = 0.0;
    for (auto& c : combs_) {
      // The combs run side by side and are summed. Each reads its oldest sample, low-passes it
      // through store and feeds it back, so high frequencies die away sooner as damp grows. The
      // feedback must stay below 1 or the room would not decay.
      const double y = c.buf[c.pos];
      c.store = y * (1.0 - damp_) + c.store * damp_;
      c.buf[c.pos] = in + c.store * fb_;
      if (++c.pos == c.buf.size()) c.pos = 0;
      out += y;
    }
    // The allpasses run in series and thicken the comb echoes into a smooth tail. The buffer must
    // be written before out is reassigned, because both lines use the incoming value.
    for (auto& a : alls_) {
      const double b = a.buf[a.pos];
      a.buf[a.pos] = out + b * 0.5;
      if (++a.pos == a.buf.size()) a.pos = 0;
      out = b - out;
    }
    return out;
  }

 private:
  struct Line {
    // pos marks the cell that is read and then overwritten, so what is written there comes back
    // after buf.size() calls.
    Buf buf;
    std::size_t pos = 0;
    double store = 0.0;
  };
  std::vector<Line> combs_, alls_;
  double fb_, damp_;
};

// Feedback echo with a darkening filter in the loop, like tape repeats.
class Echo {
 public:
  // sec must cover at least one sample, since run reads a cell straight away, and the feedback
  // must stay below 1 for the repeats to fade.
  Echo(double sec, double feedback) : buf_(samples(sec), 0.0), fb_(feedback) {}
  double run(double x) {
    // Only the delayed signal is returned, and the caller adds the dry one, as withEcho does. The
    // first repeat comes back unfiltered and each later one has been through the low-pass once
    // more.
    const double y = buf_[pos_];
    lp_ = lp_ + 0.45 * (y - lp_);
    buf_[pos_] = x + fb_ * lp_;
    if (++pos_ == buf_.size()) pos_ = 0;
    return y;
  }

 private:
  Buf buf_;
  std::size_t pos_ = 0;
  double lp_ = 0.0;
  double fb_;
};

// Runs a stateful per-sample effect over a loop. The first pass only warms the state up, so the
// second pass starts with exactly what the end of the loop left behind: the seam is continuous.
template <class F>
void runCircular(Buf& b, F&& f) {
  // Results are thrown away here because the second pass must see the original input again. The
  // effect has to keep its state outside the callback's arguments, usually by capturing it by
  // reference, and a callback that counts samples is called 2 * b.size() times.
  for (double x : b) (void)f(x);
  for (double& x : b) x = f(x);
}

// A single pass for one-shots. The buffer does not grow, so whatever the effect would still ring
// out past the end is lost.
template <class F>
void runLinear(Buf& b, F&& f) {
  for (double& x : b) x = f(x);
}

// A buffer that voices are mixed into; a wrapping track folds anything past the end to the start.
struct Track {
  // The length is fixed on construction and add never extends it. A wrapping track must not be
  // empty, because add takes a remainder by its size.
  Buf data;
  bool wrap;
  Track(std::size_t n, bool w) : data(n, 0.0), wrap(w) {}
  template <class F>
  void add(double start, double len, F&& fn) {
    // Signed arithmetic is needed because a voice may start before zero.
    const long n = static_cast<long>(data.size());
    const long s0 = std::lround(start * kRate);
    const long count = std::lround(len * kRate);
    for (long i = 0; i < count; ++i) {
      const double v = fn(static_cast<double>(i) / kRate);  // always called: voices keep state
      long idx = s0 + i;
      if (wrap) {
        // The C++ remainder keeps the sign of the dividend, hence the correction on the next line.
        // In musicMenu1 a pad of the last bar starts at 21 s and lasts 4 s in a 24 s loop, so its
        // final second is added to the first second of the track.
        idx %= n;
        if (idx < 0) idx += n;
      } else if (idx < 0 || idx >= n) {
        // On a track that does not wrap, samples outside it are dropped.
        continue;
      }
      data[static_cast<std::size_t>(idx)] += v;
    }
  }
};

double peakOf(const Buf& b) {
  double p = 0.0;
  for (double x : b) p = std::max(p, std::abs(x));
  return p;
}

double rmsOf(const Buf& b) {
  double s = 0.0;
  for (double x : b) s += x * x;
  // The guard avoids 0/0 for an empty buffer.
  return b.empty() ? 0.0 : std::sqrt(s / static_cast<double>(b.size()));
}

void scale(Buf& b, double g) {
  for (double& x : b) x *= g;
}

void normalize(Buf& b, double db = kPeakDb) {
  const double p = peakOf(b);
  // A silent buffer is left as it is, since it has no peak to divide by.
  if (p > 0.0) scale(b, dbGain(db) / p);
}

// Scales a bus to a target RMS so the mix balance is set in dB, independent of how loud the
// raw voices happen to come out.
void setRms(Buf& b, double db) {
  // The average covers the whole buffer, gaps included. A sparse part therefore ends up with
  // louder single notes than a continuous part set to the same level. A silent bus is left
  // untouched.
  const double r = rmsOf(b);
  if (r > 0.0) scale(b, dbGain(db) / r);
}

void softClip(Buf& b, double drive) {
  // Bringing the peak to 1 first makes drive mean the same for any input level, and dividing by
  // tanh(drive) returns the peak to 1. What changes is the middle: with drive 1.6 a sample at 0.5
  // becomes tanh(0.8) / tanh(1.6) = 0.72, so the sound gets denser. drive must not be zero.
  normalize(b, 0.0);
  const double norm = std::tanh(drive);
  for (double& x : b) x = std::tanh(drive * x) / norm;
}

void removeMean(Buf& b) {
  double m = 0.0;
  for (double x : b) m += x;
  // The buffer must not be empty. Taking the same amount from each sample cannot open a step at a
  // loop's seam.
  m /= static_cast<double>(b.size());
  for (double& x : b) x -= m;
}

void fadeEdges(Buf& b, double inSec, double outSec) {
  // Lengths are limited to the buffer, and a zero length skips that fade. If the two fades
  // overlap, both gains apply.
  const std::size_t ni = std::min(samples(inSec), b.size());
  const std::size_t no = std::min(samples(outSec), b.size());
  // The gain at i = 0 is exactly 0, so the outermost sample on each faded side becomes silent.
  for (std::size_t i = 0; i < ni; ++i) b[i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / ni);
  for (std::size_t i = 0; i < no; ++i) b[b.size() - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / no);
}

void addInto(Buf& dst, const Buf& src, double g = 1.0) {
  // Adds only as far as both buffers reach; dst keeps its length.
  for (std::size_t i = 0; i < dst.size() && i < src.size(); ++i) dst[i] += g * src[i];
}

// One-shots: no DC, silent first and last sample, peak at -1 dBFS.
Buf finishOneShot(Buf b, double fadeOut = 0.015) {
  // The order matters. The DC filter can move the edges off zero, so the fades come after it, and
  // both steps change the peak, so the level is set last. Scaling leaves the silent edge samples
  // silent.
  DcBlock dc;
  runLinear(b, [&](double x) { return dc.run(x); });
  fadeEdges(b, 0.001, fadeOut);
  normalize(b);
  return b;
}

// Loops: DC removed around the loop so the seam stays continuous.
Buf finishLoop(Buf b) {
  // No fades here, as they would cut a gap into each repeat. removeMean takes out the small offset
  // that the filter may leave, and normalizing comes last because the earlier steps change the
  // peak.
  DcBlock dc;
  runCircular(b, [&](double x) { return dc.run(x); });
  removeMean(b);
  normalize(b);
  return b;
}

Buf addReverb(const Buf& dry, double wetDb, double size, double feedback, double damp, bool loop) {
  // The wet signal has the length of the dry one, so a one-shot's buffer must already contain
  // enough quiet time for the tail.
  Buf wet = dry;
  Reverb rv(size, feedback, damp);
  if (loop) {
    runCircular(wet, [&](double x) { return rv.run(x); });
  } else {
    runLinear(wet, [&](double x) { return rv.run(x); });
  }
  // The wet level is set relative to the dry RMS: -14 dB makes the reverb about 0.2 times as
  // strong. The 1e-12 floor keeps log10 away from zero when the input is silent. The sum can
  // exceed the dry peak, so callers normalize afterwards.
  setRms(wet, 20.0 * std::log10(std::max(rmsOf(dry), 1e-12)) + wetDb);
  Buf out = dry;
  addInto(out, wet);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Pitch names and chords

int noteNumber(const std::string& name) {
  // Semitones above C for the letters A to G, so A is 9 and C is 0.
  static constexpr std::array<int, 7> kPc = {9, 11, 0, 2, 4, 5, 7};  // A..G
  if (name.empty() || name[0] < 'A' || name[0] > 'G') throw std::runtime_error("bad note name '" + name + "'");
  int pc = kPc[static_cast<std::size_t>(name[0] - 'A')];
  std::size_t i = 1;
  // An accidental may push pc to -1 or 12, and the octave formula still works: Cb4 is 60 - 1 = 59,
  // the same key as B3. The first letter must be upper case, which is how "Bb4" is told apart as B
  // flat.
  if (i < name.size() && name[i] == '#') ++pc, ++i;
  else if (i < name.size() && name[i] == 'b') --pc, ++i;
  if (i >= name.size()) throw std::runtime_error("note name '" + name + "' has no octave");
  const int octave = std::stoi(name.substr(i));
  // Octave 4 starts at 60, so A4 is 12 * 5 + 9 = 69, matching midiHz, and F#4 is 66.
  return 12 * (octave + 1) + pc;
}

struct Chord {
  int root;  // pitch class
  bool minor;
};

Chord parseChord(const std::string& name) {
  if (name.empty()) throw std::runtime_error("empty chord name");
  // A trailing m means minor and anything else is major; other chord types are not understood.
  const bool minor = name.back() == 'm';
  const std::string root = minor ? name.substr(0, name.size() - 1) : name;
  // An octave is added just to make a valid note name, and only the pitch class survives. "Bm"
  // becomes B4 = 71, so root 11 and minor.
  return {((noteNumber(root + "4") % 12) + 12) % 12, minor};
}

// Chord tones (root, third, fifth) each placed in the octave nearest `center`: smooth voice leading.
std::vector<int> voicing(const Chord& c, int center) {
  std::vector<int> out;
  for (int iv : {0, c.minor ? 3 : 4, 7}) {
    const int pc = (c.root + iv) % 12;
    // Picks the one note of this pitch class in center-6 to center+5; the double remainder copes
    // with negative differences. For D major around 57 the root lands on 62, the third on 54 and
    // the fifth on 57.
    int n = center - 6 + ((pc - (center - 6)) % 12 + 12) % 12;
    out.push_back(n);
  }
  // After sorting, front() is the lowest note and not necessarily the root. Callers append front()
  // + 12, which is at least center + 6 and therefore still above the other three.
  std::sort(out.begin(), out.end());
  return out;
}

// Root of the chord in [lo, lo+11].
int rootIn(const Chord& c, int lo) { return lo + ((c.root - lo) % 12 + 12) % 12; }

// ---------------------------------------------------------------------------------------------
// Instruments

void padVoice(Track& tr, Rng& rng, double start, double hold, int midi, double vel, double cutoff) {
  const Adsr env{0.45, 0.8, 0.75, 1.2};
  const double f = midiHz(midi);
  // Three saws, 8 cents below, on and 8 cents above the note; their slow beating makes the pad
  // wide.
  const std::array<double, 3> fk = {f * std::pow(2.0, -0.08 / 12), f, f * std::pow(2.0, 0.08 / 12)};
  std::array<Phasor, 3> ph;
  // Random starting phases keep the three saws from lining up at the attack. This takes three
  // draws from the shared generator for each note.
  for (auto& p : ph) p.p = rng.uni();
  // The voice runs for hold plus release, since stopping at hold would cut it off at full level.
  // The lambda holds copies of the phases and its own filter, so each note has separate state; the
  // other voices are built the same way.
  tr.add(start, hold + env.r, [=, lp = Svf{}](double t) mutable {
    double s = 0.0;
    for (std::size_t k = 0; k < 3; ++k) s += saw(ph[k].step(fk[k]), fk[k] / kRate);
    const double e = adsr(env, t, hold);
    // The cutoff follows the envelope from 60 to 100 percent of its value, so the pad brightens as
    // it swells and dulls as it fades.
    return lp.run(s / 3.0, cutoff * (0.6 + 0.4 * e), 0.7).lp * e * vel;
  });
}

// Two-operator FM electric piano with a short metallic tine on the attack.
void keys(Track& tr, double start, double hold, int midi, double vel) {
  const double f = midiHz(midi);
  const double rel = 0.35;
  tr.add(start, hold + rel, [=, pc = Phasor{}, pm = Phasor{}, pt = Phasor{}](double t) mutable {
    // Modulation depth falls from 1.65 to 0.25, so the note starts bright and mellows. The
    // modulator runs at the note's own frequency, which keeps the overtones harmonic.
    const double idx = 0.25 + 1.4 * std::exp(-t * 4.0);
    const double m = sine(pm.step(f));
    const double body = std::sin(kTwoPi * pc.step(f) + idx * m);
    const double tine = 0.2 * std::exp(-t * 30.0) * sine(pt.step(f * 7.0));
    double amp = std::min(1.0, t / 0.003) * std::exp(-t * 1.2);
    // The release factor reaches 0 at hold + rel, which is exactly where add stops calling the
    // voice.
    if (t > hold) amp *= std::pow(1.0 - std::min(1.0, (t - hold) / rel), 2.0);
    return (body + tine) * amp * vel;
  });
}

// Plucked string (delay line with a lossy averaging loop, fractional length for exact tuning).
void pluck(Track& tr, Rng& rng, double start, double len, int midi, double vel, double bright, double t60) {
  const double f = midiHz(midi);
  // The loop must last one period of the note. Averaging two neighbouring samples below adds half
  // a sample of delay, so that half is taken off here. For A4 the period is 50.11 samples and the
  // delay 49.61.
  const double delay = kRate / f - 0.5;
  // The spare cells keep both interpolation reads inside old data while cell w is being written.
  // For A4 that makes 52 cells.
  const std::size_t size = static_cast<std::size_t>(delay) + 3;
  Buf line(size);
  double lpv = 0.0;
  for (double& x : line) {
    // The string starts out filled with low-passed noise: bright near 1 keeps the high
    // frequencies, and small values give a dull pluck. The number of draws equals size and so
    // depends on the pitch.
    lpv += bright * (rng.bi() - lpv);
    x = lpv;
  }
  // Gain per trip around the loop, chosen so that t60 * f trips multiply to 0.001, a fall of 60 dB
  // in t60 seconds. At 220 Hz and t60 = 1.4 that is 308 trips.
  const double loss = std::pow(0.001, 1.0 / (t60 * f));
  tr.add(start, len, [=, line = std::move(line), w = std::size_t{0}, prev = 0.0](double t) mutable {
    double rp = static_cast<double>(w) - delay;
    while (rp < 0.0) rp += static_cast<double>(size);
    const std::size_t i0 = static_cast<std::size_t>(rp) % size;
    const std::size_t i1 = (i0 + 1) % size;
    const double fr = rp - std::floor(rp);
    const double y = line[i0] * (1.0 - fr) + line[i1] * fr;
    // Averaging with the previous output damps high frequencies more than low ones on each trip,
    // as a real string does.
    line[w] = 0.5 * (y + prev) * loss;
    prev = y;
    w = (w + 1) % size;
    return y * vel * std::min(1.0, t / 0.002) * tailFade(t, len, 0.04);
  });
}

void bass(Track& tr, double start, double hold, int midi, double vel, double grit, double envHz, double q) {
  const Adsr env{0.006, 0.25, 0.7, 0.08};
  const double f = midiHz(midi);
  tr.add(start, hold + env.r, [=, ph = Phasor{}, lp = Svf{}](double t) mutable {
    const double p = ph.step(f);
    // grit blends from a pure sine to a saw. Both read the same phase, so they stay aligned and do
    // not drift against each other.
    const double s = sine(p) * (1.0 - grit) + saw(p, f / kRate) * grit;
    // The cutoff follows the pitch and gets an extra envHz at the attack that decays within a few
    // tenths of a second, which gives each note its bite.
    const double fc = 3.0 * f + 150.0 + envHz * std::exp(-t * 10.0);
    return lp.run(s, fc, q).lp * adsr(env, t, hold) * vel;
  });
}

// Soft breathy lead: a few sine partials, delayed vibrato and band-passed breath noise.
void flute(Track& tr, Rng& rng, double start, double hold, int midi, double vel) {
  const Adsr env{0.07, 0.15, 0.85, 0.3};
  const double f = midiHz(midi);
  // The noise generator is seeded with one draw from the shared one. A note therefore uses the
  // same amount of the song's random stream however long it lasts. The drum voices do this too.
  tr.add(start, hold + env.r, [=, ph = Phasor{}, bp = Svf{}, r = Rng(rng.next())](double t) mutable {
    // Vibrato of 0.4 percent fades in over the first half second, so short notes stay nearly
    // straight.
    const double vib = 1.0 + 0.004 * std::min(1.0, t / 0.5) * std::sin(kTwoPi * 5.2 * t);
    const double p = ph.step(f * vib);
    // Overtones are whole multiples of one phase, so they remain continuous when that phase wraps
    // from 1 to 0.
    const double s = sine(p) + 0.18 * std::sin(2.0 * kTwoPi * p) + 0.06 * std::sin(3.0 * kTwoPi * p);
    const double breath = 0.3 * bp.run(r.bi(), f * 2.0, 2.0).bp;
    return (s + breath) * adsr(env, t, hold) * vel;
  });
}

// FM bell: an inharmonic modulator whose depth dies away, leaving a pure ringing tone.
void bell(Track& tr, double start, double len, int midi, double vel, double decay, double ratio = 3.5) {
  const double f = midiHz(midi);
  tr.add(start, len, [=, pc = Phasor{}, pm = Phasor{}, p2 = Phasor{}](double t) mutable {
    // Depth falls from 1.75 to 0.15. The default ratio of 3.5 puts the sidebands off the harmonic
    // series and sounds metallic, while the ratio of 2.0 used in some effects stays harmonic.
    const double idx = 0.15 + 1.6 * std::exp(-t * 6.0);
    const double body = std::sin(kTwoPi * pc.step(f) + idx * sine(pm.step(f * ratio)));
    // This is multiplied by the main decay again below, so the octave fades three times as fast as
    // the body.
    const double oct = 0.25 * std::exp(-t * decay * 2.0) * sine(p2.step(f * 2.0));
    return (body + oct) * std::min(1.0, t / 0.002) * std::exp(-t * decay) * tailFade(t, len, 0.05) * vel;
  });
}

enum class LeadKind { Saw, Pulse };

void lead(Track& tr, double start, double hold, int midi, double vel, LeadKind kind) {
  const Adsr env{0.008, 0.2, 0.75, 0.12};
  const double f = midiHz(midi);
  // The second oscillator starts 0.37 of a cycle in, so the two saws do not begin in step. The
  // pulse variant uses only the first.
  tr.add(start, hold + env.r, [=, a = Phasor{}, b = Phasor{0.37}, lp = Svf{}](double t) mutable {
    // Vibrato begins after 0.2 s and is full at 0.5 s. An eighth note at 140 BPM is held for about
    // 0.18 s and so stays straight until its release.
    const double vib = 1.0 + 0.006 * std::clamp((t - 0.2) / 0.3, 0.0, 1.0) * std::sin(kTwoPi * 5.5 * t);
    double s;
    double fc;
    if (kind == LeadKind::Saw) {
      const double f1 = f * vib * 1.004, f2 = f * vib * 0.996;
      s = 0.5 * (saw(a.step(f1), f1 / kRate) + saw(b.step(f2), f2 / kRate));
      fc = 1100.0 + 2600.0 * std::exp(-t * 6.0);
    } else {
      const double f1 = f * vib;
      // The pulse width drifts between 0.32 and 0.68, well inside the open range that square
      // needs.
      s = square(a.step(f1), f1 / kRate, 0.5 + 0.18 * std::sin(kTwoPi * 0.9 * t)) * 0.7;
      fc = 1800.0 + 1800.0 * std::exp(-t * 8.0);
    }
    return lp.run(s, fc, 1.1).lp * adsr(env, t, hold) * vel;
  });
}

// Short plucky square for sixteenth-note arpeggios.
void arp(Track& tr, double start, int midi, double vel) {
  const double f = midiHz(midi);
  // Longer than a sixteenth note at the tempos used here, about 0.1 s, so neighbouring notes
  // overlap a little.
  const double len = 0.22;
  tr.add(start, len, [=, ph = Phasor{}, lp = Svf{}](double t) mutable {
    const double s = square(ph.step(f), f / kRate, 0.3);
    const double fc = 700.0 + 3200.0 * std::exp(-t * 22.0);
    return lp.run(s, fc, 1.4).lp * std::min(1.0, t / 0.002) * std::exp(-t * 14.0) * tailFade(t, len, 0.03) * vel;
  });
}

// Power-chord stab: root, fifth and octave, each a detuned saw pair.
void stab(Track& tr, double start, double hold, int root, double vel) {
  const Adsr env{0.004, 0.12, 0.55, 0.08};
  std::array<double, 6> fs{};
  const std::array<int, 3> iv = {0, 7, 12};
  for (std::size_t i = 0; i < 3; ++i) {
    // Even slots hold the sharp saw and odd slots the flat one of each pair, half a percent to
    // either side.
    fs[2 * i] = midiHz(root + iv[i]) * 1.005;
    fs[2 * i + 1] = midiHz(root + iv[i]) * 0.995;
  }
  tr.add(start, hold + env.r, [=, ph = std::array<Phasor, 6>{}, lp = Svf{}](double t) mutable {
    double s = 0.0;
    for (std::size_t i = 0; i < 6; ++i) s += saw(ph[i].step(fs[i]), fs[i] / kRate);
    const double fc = 900.0 + 2600.0 * std::exp(-t * 9.0);
    // Dividing by the six saws keeps the sum near the range of a single one.
    return lp.run(s / 6.0, fc, 0.9).lp * adsr(env, t, hold) * vel;
  });
}

// --- drums

void kick(Track& tr, Rng& rng, double start, double vel, bool hard) {
  const double len = 0.5;
  tr.add(start, len, [=, ph = Phasor{}, lp = Svf{}, r = Rng(rng.next())](double t) mutable {
    // The pitch drop makes the thump: the hard kick falls from 176 to 46 Hz, the soft one from 122
    // to 52 Hz.
    const double f = hard ? 46.0 + 130.0 * std::exp(-t * 30.0) : 52.0 + 70.0 * std::exp(-t * 22.0);
    const double body = sine(ph.step(f)) * std::exp(-t * (hard ? 6.5 : 8.0));
    const double click = (hard ? 0.5 : 0.15) * lp.run(r.bi(), 3000.0, 0.7).lp * std::exp(-t * 300.0);
    // Saturation comes before the velocity, so a softer hit is quieter but keeps the same tone.
    return std::tanh(1.6 * (body + click)) * tailFade(t, len, 0.05) * vel;
  });
}

void snare(Track& tr, Rng& rng, double start, double vel) {
  const double len = 0.35;
  tr.add(start, len, [=, a = Phasor{}, b = Phasor{}, f = Svf{}, r = Rng(rng.next())](double t) mutable {
    // Two short tones stand in for the drum head, the higher one fading faster, and the noise
    // below supplies the wires.
    const double tone = sine(a.step(185.0)) * std::exp(-t * 20.0) + 0.5 * sine(b.step(330.0)) * std::exp(-t * 30.0);
    const double noise = f.run(r.bi(), 2600.0, 0.6).bp * std::exp(-t * 14.0);
    return (0.5 * tone + 1.1 * noise) * tailFade(t, len, 0.05) * vel;
  });
}

// Side-stick click for the calm tracks.
void rim(Track& tr, Rng& rng, double start, double vel) {
  const double len = 0.1;
  tr.add(start, len, [=, a = Phasor{}, f = Svf{}, r = Rng(rng.next())](double t) mutable {
    const double tone = sine(a.step(820.0)) * std::exp(-t * 60.0);
    const double noise = f.run(r.bi(), 2000.0, 1.2).bp * std::exp(-t * 80.0);
    return (0.6 * tone + noise) * tailFade(t, len, 0.02) * vel;
  });
}

void hat(Track& tr, Rng& rng, double start, double vel, bool open) {
  const double len = open ? 0.5 : 0.12;
  tr.add(start, len, [=, f = Svf{}, g = Svf{}, r = Rng(rng.next())](double t) mutable {
    const double n = f.run(r.bi(), 7000.0, 0.7).hp;
    // The ring is taken from noise that is already high-passed, so the resonance adds colour
    // without bringing back low frequencies.
    const double ring = g.run(n, 9000.0, 2.0).bp;
    return (0.6 * n + 0.6 * ring) * std::exp(-t * (open ? 7.0 : 55.0)) * tailFade(t, len, 0.03) * vel;
  });
}

void shaker(Track& tr, Rng& rng, double start, double vel) {
  const double len = 0.12;
  tr.add(start, len, [=, f = Svf{}, r = Rng(rng.next())](double t) mutable {
    // Both branches equal 1 at 0.012 s, so the rise and the decay join without a step.
    const double env = t < 0.012 ? t / 0.012 : std::exp(-(t - 0.012) * 40.0);
    return f.run(r.bi(), 5500.0, 1.2).bp * env * tailFade(t, len, 0.02) * vel;
  });
}

void tom(Track& tr, double start, double vel, double hz) {
  const double len = 0.45;
  tr.add(start, len, [=, ph = Phasor{}](double t) mutable {
    // The pitch starts at one and a half times hz and settles on hz.
    const double f = hz * (1.0 + 0.5 * std::exp(-t * 20.0));
    return std::tanh(1.4 * sine(ph.step(f))) * std::exp(-t * 8.0) * tailFade(t, len, 0.05) * vel;
  });
}

void crash(Track& tr, Rng& rng, double start, double vel) {
  const double len = 1.8;
  tr.add(start, len, [=, f = Svf{}, g = Svf{}, r = Rng(rng.next())](double t) mutable {
    const double n = f.run(r.bi(), 3500.0, 0.7).hp;
    const double ring = g.run(n, 5200.0, 3.0).bp;
    return (n + 0.8 * ring) * std::min(1.0, t / 0.001) * std::exp(-t * 2.2) * tailFade(t, len, 0.2) * vel;
  });
}

// ---------------------------------------------------------------------------------------------
// Songs

struct MelodyNote {
  // Bars and beats count from zero, with four beats to a bar, so beat 3.5 is the last eighth.
  int bar;
  double beat;
  double len;  // beats
  const char* note;
};

struct Song {
  double bpm;
  int bars;
  // The song functions index this by bar, so its size has to equal bars; makeSong sees to that.
  std::vector<Chord> chords;  // one per bar
  double beatSec() const { return 60.0 / bpm; }
  double barSec() const { return 4.0 * beatSec(); }
  // Times are computed from the start of the song rather than added up step by step, so rounding
  // to samples does not accumulate.
  double at(int bar, double beat) const { return bar * barSec() + beat * beatSec(); }
  double stepSec() const { return beatSec() / 4.0; }
  // For 8 bars at 80 BPM this is 24 s or 529200 samples. It sets the length of each track and so
  // the point where voices wrap.
  std::size_t length() const { return samples(bars * barSec()); }
};

Song makeSong(double bpm, const std::vector<std::string>& chordNames) {
  // The number of chord names sets the length of the song. After adding bars or changing the
  // tempo, compare the result with the limits in kSounds.
  Song s{bpm, static_cast<int>(chordNames.size()), {}};
  for (const auto& c : chordNames) s.chords.push_back(parseChord(c));
  return s;
}

// Calls hit(time, velocity) for every step of a 16-step pattern: X loud, x normal, o ghost.
template <class F>
void pattern(const Song& s, int bar, const char* steps, F&& hit) {
  // A step is a quarter of a beat, so in "x.........x....." the hits fall on beats 0 and 2.5. A
  // shorter string ends early, and other characters are rests.
  for (int i = 0; i < 16 && steps[i] != '\0'; ++i) {
    const char c = steps[i];
    const double v = c == 'X' ? 1.0 : c == 'x' ? 0.75 : c == 'o' ? 0.4 : 0.0;
    if (v > 0.0) hit(s.at(bar, i * 0.25), v);
  }
}

void playMelody(const Song& s, const std::vector<MelodyNote>& notes, double legato,
                const auto& voice) {
  // legato shortens or stretches the sounding time but not the start. At 80 BPM a note of 1.5
  // beats with 0.92 is held for 1.035 s. Names are parsed here, so a misspelled one throws during
  // rendering.
  for (const auto& n : notes) voice(s.at(n.bar, n.beat), n.len * s.beatSec() * legato, noteNumber(n.note));
}

Buf withEcho(Buf b, double sec, double feedback, double mix) {
  // The buffer is a copy, so the caller's track stays dry. The repeats run around the end to the
  // start, which suits loops; one-shots that use this need a quiet end, or late repeats would land
  // at their beginning.
  Echo e(sec, feedback);
  runCircular(b, [&](double x) { return x + mix * e.run(x); });
  return b;
}

struct Bus {
  // Not owned: the buffer must outlive the call to mixSong, which also rescales it in place.
  Buf* buf;
  double rmsDb;
  double send;  // reverb send relative to the bus level
};

Buf mixSong(std::vector<Bus> buses, double reverbDb, double roomSize, double drive) {
  // The first bus sets the length, so the list must not be empty and the buffers should all be
  // equally long.
  const std::size_t n = buses.front().buf->size();
  Buf dry(n, 0.0), send(n, 0.0);
  for (auto& b : buses) {
    // The level must be set before the sums below, so that both the dry mix and the reverb send
    // see the balanced bus.
    setRms(*b.buf, b.rmsDb);
    addInto(dry, *b.buf);
    addInto(send, *b.buf, b.send);
  }
  Reverb rv(roomSize, 0.85, 0.35);
  runCircular(send, [&](double x) { return rv.run(x); });
  // The reverb as a whole is set relative to the dry mix, so the send values only decide how much
  // each bus contributes to it. Doubling all of them changes nothing.
  setRms(send, 20.0 * std::log10(std::max(rmsOf(dry), 1e-12)) + reverbDb);
  addInto(dry, send);
  // The glue for the whole mix: soft clipping brings the level to full scale and rounds the peaks.
  // It has no memory, so it cannot disturb the seam.
  softClip(dry, drive);
  return finishLoop(std::move(dry));
}

Buf musicMenu1(Rng& rng) {
  // D major, I-vi-IV-V, 80 BPM.
  const Song s = makeSong(80, {"D", "Bm", "G", "A", "D", "Bm", "G", "A"});
  const std::size_t n = s.length();
  // One wrapping track per part, so each can get its own echo, level and reverb send. The random
  // voices all draw from the one generator in call order, so inserting or moving such a call
  // changes the noise of what follows.
  Track pad(n, true), ep(n, true), bs(n, true), mel(n, true), dr(n, true);
  // Indexes the four-note chord built below, where 3 is the octave added on top.
  const std::array<int, 8> arpIdx = {0, 1, 2, 1, 3, 2, 1, 2};
  for (int bar = 0; bar < s.bars; ++bar) {
    const Chord& c = s.chords[static_cast<std::size_t>(bar)];
    // The note is released 0.2 s before the bar ends but rings for another 1.2 s, so neighbouring
    // chords overlap by a second.
    for (int note : voicing(c, 57)) padVoice(pad, rng, s.at(bar, 0), s.barSec() - 0.2, note, 0.35, 1400);
    std::vector<int> v = voicing(c, 66);
    v.push_back(v.front() + 12);
    for (int i = 0; i < 8; ++i)
      keys(ep, s.at(bar, i * 0.5), 0.32, v[static_cast<std::size_t>(arpIdx[static_cast<std::size_t>(i)])],
           i % 2 == 0 ? 0.3 : 0.22);
    // The root falls between 38 and 49: D gives 38 and B gives 47. The bass line then plays root,
    // root, fifth and octave.
    const int r = rootIn(c, 38);
    bass(bs, s.at(bar, 0), 1.4 * s.beatSec(), r, 0.9, 0.12, 300, 0.8);
    bass(bs, s.at(bar, 1.5), 0.45 * s.beatSec(), r, 0.6, 0.12, 300, 0.8);
    bass(bs, s.at(bar, 2), 1.4 * s.beatSec(), r + 7, 0.8, 0.12, 300, 0.8);
    bass(bs, s.at(bar, 3.5), 0.45 * s.beatSec(), r + 12, 0.6, 0.12, 300, 0.8);
    pattern(s, bar, "x.........x.....", [&](double t, double v) { kick(dr, rng, t, v * 0.9, false); });
    pattern(s, bar, "....x.......x...", [&](double t, double v) { rim(dr, rng, t, v * 0.35); });
    pattern(s, bar, "o.x.o.x.o.x.o.xo", [&](double t, double v) { shaker(dr, rng, t, v * 0.3); });
  }
  const std::vector<MelodyNote> melody = {
      {0, 0, 1.5, "F#4"}, {0, 1.5, 0.5, "A4"}, {0, 2, 1, "D5"},   {0, 3, 0.5, "C#5"}, {0, 3.5, 0.5, "B4"},
      {1, 0, 2, "B4"},    {1, 2, 1, "A4"},     {1, 3, 1, "F#4"},
      {2, 0, 1, "G4"},    {2, 1, 0.5, "A4"},   {2, 1.5, 0.5, "B4"}, {2, 2, 1.5, "D5"}, {2, 3.5, 0.5, "B4"},
      {3, 0, 2, "A4"},    {3, 2, 1, "E5"},     {3, 3, 1, "C#5"},
      {4, 0, 1.5, "D5"},  {4, 1.5, 0.5, "C#5"}, {4, 2, 1, "A4"},  {4, 3, 1, "F#4"},
      {5, 0, 1.5, "F#5"}, {5, 1.5, 0.5, "E5"}, {5, 2, 2, "D5"},
      {6, 0, 1, "B4"},    {6, 1, 1, "D5"},     {6, 2, 1.5, "G5"}, {6, 3.5, 0.5, "F#5"},
      {7, 0, 2, "E5"},    {7, 2, 1, "C#5"},    {7, 3, 1, "A4"},
  };
  playMelody(s, melody, 0.92, [&](double t, double hold, int note) { flute(mel, rng, t, hold, note, 0.8); });
  // Three quarters of a beat is a dotted eighth, 0.56 s here, so the repeats fall between the
  // melody's notes.
  Buf melWet = withEcho(mel.data, 0.75 * s.beatSec(), 0.3, 0.35);
  Buf epWet = withEcho(ep.data, 0.75 * s.beatSec(), 0.25, 0.3);
  // Each entry gives buffer, level in dB and reverb send. The bass gets little send so that the
  // low end does not blur.
  return mixSong({{&pad.data, -24, 0.8}, {&epWet, -25, 0.6}, {&bs.data, -20, 0.1}, {&melWet, -20, 0.6},
                  {&dr.data, -24, 0.25}},
                 -9, 1.2, 0.8);
}

Buf musicMenu2(Rng& rng) {
  // A minor, i-VI-III-VII, 72 BPM.
  const Song s = makeSong(72, {"Am", "F", "C", "G", "Am", "F", "C", "G"});
  const std::size_t n = s.length();
  Track pad(n, true), gtr(n, true), bs(n, true), mel(n, true), dr(n, true);
  const std::array<int, 8> arpIdx = {0, 1, 2, 3, 2, 1, 2, 3};
  for (int bar = 0; bar < s.bars; ++bar) {
    const Chord& c = s.chords[static_cast<std::size_t>(bar)];
    for (int note : voicing(c, 60)) padVoice(pad, rng, s.at(bar, 0), s.barSec() - 0.2, note, 0.3, 900);
    std::vector<int> v = voicing(c, 57);
    v.push_back(v.front() + 12);
    for (int i = 0; i < 8; ++i)
      pluck(gtr, rng, s.at(bar, i * 0.5), 1.6, v[static_cast<std::size_t>(arpIdx[static_cast<std::size_t>(i)])],
            i % 2 == 0 ? 0.5 : 0.38, 0.55, 1.4);
    const int r = rootIn(c, 40);
    bass(bs, s.at(bar, 0), 1.8 * s.beatSec(), r, 0.9, 0.05, 200, 0.7);
    bass(bs, s.at(bar, 2), 0.9 * s.beatSec(), r + 7, 0.7, 0.05, 200, 0.7);
    bass(bs, s.at(bar, 3), 0.9 * s.beatSec(), r, 0.75, 0.05, 200, 0.7);
    pattern(s, bar, "x.......x.....o.", [&](double t, double vel) { kick(dr, rng, t, vel * 0.85, false); });
    pattern(s, bar, "....x.......x...", [&](double t, double vel) { rim(dr, rng, t, vel * 0.3); });
    pattern(s, bar, "ooxoooxoooxoooxo", [&](double t, double vel) { shaker(dr, rng, t, vel * 0.22); });
  }
  const std::vector<MelodyNote> melody = {
      {0, 0, 1.5, "E5"}, {0, 1.5, 0.5, "C5"}, {0, 2, 2, "A4"},
      {1, 0, 1, "C5"},   {1, 1, 1, "F5"},     {1, 2, 1.5, "E5"}, {1, 3.5, 0.5, "C5"},
      {2, 0, 2, "E5"},   {2, 2, 1, "G5"},     {2, 3, 1, "A5"},
      {3, 0, 2, "B5"},   {3, 2, 2, "G5"},
      {4, 0, 1.5, "A5"}, {4, 1.5, 0.5, "G5"}, {4, 2, 2, "E5"},
      {5, 0, 1, "F5"},   {5, 1, 0.5, "E5"},   {5, 1.5, 0.5, "C5"}, {5, 2, 2, "A4"},
      {6, 0, 1, "C5"},   {6, 1, 1, "E5"},     {6, 2, 1, "G5"},   {6, 3, 1, "C6"},
      {7, 0, 3, "B5"},   {7, 3, 1, "G5"},
  };
  // A bell has no sustain, so it is given 1.2 s beyond the written note to die away.
  playMelody(s, melody, 1.0, [&](double t, double hold, int note) { bell(mel, t, hold + 1.2, note, 0.7, 2.2); });
  Buf melWet = withEcho(mel.data, 0.5 * s.beatSec(), 0.35, 0.35);
  return mixSong({{&pad.data, -25, 0.8}, {&gtr.data, -22, 0.5}, {&bs.data, -21, 0.1}, {&melWet, -21, 0.7},
                  {&dr.data, -26, 0.25}},
                 -8, 1.25, 0.8);
}

Buf musicLevel1(Rng& rng) {
  // E minor, 140 BPM: i-VI-III-VII twice, then a lift that ends on the major V.
  const Song s = makeSong(140, {"Em", "C", "G", "D", "Em", "C", "G", "D",
                                "C", "D", "Em", "Em", "C", "D", "B", "B"});
  const std::size_t n = s.length();
  Track dr(n, true), bs(n, true), st(n, true), pad(n, true), ar(n, true), ld(n, true);
  for (int bar = 0; bar < s.bars; ++bar) {
    const Chord& c = s.chords[static_cast<std::size_t>(bar)];
    // From the ninth bar on, pads and arpeggios join for the second half.
    const bool lift = bar >= 8;
    // drums
    pattern(s, bar, "x...x...x...x...", [&](double t, double v) { kick(dr, rng, t, v, true); });
    // Snare fills lead into the second half and back to the start of the loop.
    const char* sn = bar == 15 ? "....x...oxoxxxXX" : bar == 7 ? "....x.......x.xx" : "....x.......x...";
    pattern(s, bar, sn, [&](double t, double v) { snare(dr, rng, t, v * 0.8); });
    // Odd bars leave step 14 empty, because the open hat on the next line sounds at beat 3.5,
    // which is that same step.
    pattern(s, bar, bar % 2 ? "o.x.o.x.o.x.o..." : "o.x.o.x.o.x.o.x.",
            [&](double t, double v) { hat(dr, rng, t, v * 0.45, false); });
    if (bar % 2) hat(dr, rng, s.at(bar, 3.5), 0.35, true);
    if (bar == 0 || bar == 8) crash(dr, rng, s.at(bar, 0), 0.3);
    // driving eighth-note bass with octave pops
    const int r = rootIn(c, 35);
    for (int i = 0; i < 8; ++i) {
      const int note = (i == 3 || i == 7) ? r + 12 : r;
      bass(bs, s.at(bar, i * 0.5), 0.4 * s.beatSec(), note, i % 2 == 0 ? 1.0 : 0.8, 0.7, 1400, 1.2);
    }
    // power-chord stabs
    const int pr = rootIn(c, 47);
    pattern(s, bar, "x.....x...x.....", [&](double t, double v) { stab(st, t, 0.5 * s.beatSec(), pr, v * 0.7); });
    if (lift) {
      for (int note : voicing(c, 64)) padVoice(pad, rng, s.at(bar, 0), s.barSec() - 0.1, note, 0.3, 2400);
      std::vector<int> v = voicing(c, 72);
      v.push_back(v.front() + 12);
      for (int i = 0; i < 16; ++i) arp(ar, s.at(bar, i * 0.25), v[static_cast<std::size_t>(i % 4)], i % 4 == 0 ? 0.8 : 0.55);
    }
  }
  std::vector<MelodyNote> melody = {
      {0, 0, 0.5, "B4"}, {0, 0.5, 0.5, "E5"}, {0, 1, 0.5, "G5"}, {0, 1.5, 0.5, "F#5"}, {0, 2, 1, "E5"},
      {0, 3, 0.5, "D5"}, {0, 3.5, 0.5, "E5"},
      {1, 0, 1.5, "G5"}, {1, 1.5, 0.5, "E5"}, {1, 2, 1, "C5"}, {1, 3, 0.5, "E5"}, {1, 3.5, 0.5, "G5"},
      {2, 0, 1, "B5"}, {2, 1, 0.5, "A5"}, {2, 1.5, 0.5, "G5"}, {2, 2, 1.5, "D5"}, {2, 3.5, 0.5, "G5"},
      {3, 0, 1.5, "F#5"}, {3, 1.5, 0.5, "A5"}, {3, 2, 0.5, "F#5"}, {3, 2.5, 0.5, "E5"}, {3, 3, 1, "D5"},
  };
  // Bars 4-6 answer with the same phrase; bar 7 climbs instead of settling.
  for (std::size_t i = 0, e = melody.size(); i < e; ++i)
    if (melody[i].bar < 3) melody.push_back({melody[i].bar + 4, melody[i].beat, melody[i].len, melody[i].note});
  const std::vector<MelodyNote> rest = {
      {7, 0, 1, "A5"}, {7, 1, 0.5, "F#5"}, {7, 1.5, 0.5, "A5"}, {7, 2, 2, "D6"},
      {8, 0, 1, "E5"}, {8, 1, 1, "G5"}, {8, 2, 2, "C6"},
      {9, 0, 1.5, "D6"}, {9, 1.5, 0.5, "C6"}, {9, 2, 2, "A5"},
      {10, 0, 3, "B5"}, {10, 3, 0.5, "G5"}, {10, 3.5, 0.5, "A5"},
      {11, 0, 1, "B5"}, {11, 1, 1, "E6"}, {11, 2, 1, "D6"}, {11, 3, 1, "B5"},
      {12, 0, 1.5, "C6"}, {12, 1.5, 0.5, "B5"}, {12, 2, 1, "G5"}, {12, 3, 1, "E5"},
      {13, 0, 1.5, "F#5"}, {13, 1.5, 0.5, "G5"}, {13, 2, 2, "A5"},
      {14, 0, 2, "B5"}, {14, 2, 1, "D#6"}, {14, 3, 1, "F#6"},
      {15, 0, 1, "F#6"}, {15, 1, 1, "D#6"}, {15, 2, 1, "B5"}, {15, 3, 1, "F#5"},
  };
  melody.insert(melody.end(), rest.begin(), rest.end());
  playMelody(s, melody, 0.85, [&](double t, double hold, int note) { lead(ld, t, hold, note, 0.8, LeadKind::Saw); });
  Buf ldWet = withEcho(ld.data, 0.75 * s.beatSec(), 0.28, 0.3);
  Buf arWet = withEcho(ar.data, 0.75 * s.beatSec(), 0.3, 0.35);
  // The bass stays out of the reverb, and the last number drives the mix harder than the 0.8 of
  // the menu songs.
  return mixSong({{&dr.data, -17, 0.12}, {&bs.data, -19, 0.0}, {&st.data, -24, 0.3}, {&pad.data, -29, 0.5},
                  {&arWet, -28, 0.4}, {&ldWet, -20, 0.35}},
                 -13, 0.9, 1.6);
}

Buf musicLevel2(Rng& rng) {
  // D minor, 150 BPM, syncopated bass and breakbeat drums; both halves end on the major V.
  const Song s = makeSong(150, {"Dm", "Bb", "F", "C", "Dm", "Bb", "C", "A",
                                "Gm", "Dm", "Bb", "C", "Gm", "Dm", "Bb", "A"});
  const std::size_t n = s.length();
  Track dr(n, true), bs(n, true), pl(n, true), pad(n, true), ar(n, true), ld(n, true);
  const std::array<double, 8> tomHz = {220, 220, 180, 180, 150, 150, 120, 110};
  for (int bar = 0; bar < s.bars; ++bar) {
    const Chord& c = s.chords[static_cast<std::size_t>(bar)];
    const bool lift = bar >= 8;
    // In the last bar kick, snare and hats stop before beat 2, which leaves the second half of the
    // bar to the tom fill.
    pattern(s, bar, bar == 15 ? "x.....x........." : "x.....x.x.....x.",
            [&](double t, double v) { kick(dr, rng, t, v, true); });
    pattern(s, bar, bar == 15 ? "....x..........." : "....x..o.o..x..o",
            [&](double t, double v) { snare(dr, rng, t, v * 0.8); });
    pattern(s, bar, bar == 15 ? "xoxoxoxo........" : "xoxoxoxoxoxoxoxo",
            [&](double t, double v) { hat(dr, rng, t, v * 0.35, false); });
    if (bar == 15)
      for (int i = 0; i < 8; ++i) tom(dr, s.at(bar, 2 + i * 0.25), 0.7 + 0.04 * i, tomHz[static_cast<std::size_t>(i)]);
    if (bar == 0 || bar == 8) crash(dr, rng, s.at(bar, 0), 0.3);
    // sixteenth-note syncopated bass with a resonant filter
    const int r = rootIn(c, 38);
    // Pairs of sixteenth step and semitones above the root. Steps 3, 6, 11 and 14 fall off the
    // beat, which makes the syncopation; those on a beat are played louder.
    const std::array<std::pair<int, int>, 7> bl = {{{0, 0}, {3, 0}, {6, 12}, {8, 0}, {10, 0}, {11, 12}, {14, 7}}};
    for (const auto& [step, iv] : bl)
      bass(bs, s.at(bar, step * 0.25), 0.22 * s.beatSec(), r + iv, step % 4 == 0 ? 1.0 : 0.8, 0.85, 1800, 2.6);
    // offbeat plucked chords
    const std::vector<int> v = voicing(c, 62);
    pattern(s, bar, "..x...x...x...x.", [&](double t, double vel) {
      // The strings start 6 ms apart, like a quick strum.
      for (std::size_t k = 0; k < v.size(); ++k) pluck(pl, rng, t + 0.006 * k, 0.3, v[k], vel * 0.5, 0.7, 0.6);
    });
    for (int note : voicing(c, 60)) padVoice(pad, rng, s.at(bar, 0), s.barSec() - 0.1, note, 0.3, lift ? 2000 : 1200);
    if (lift) {
      std::vector<int> av = voicing(c, 74);
      av.push_back(av.front() + 12);
      const std::array<int, 8> up = {0, 2, 1, 3, 2, 1, 3, 2};
      for (int i = 0; i < 16; ++i)
        arp(ar, s.at(bar, i * 0.25), av[static_cast<std::size_t>(up[static_cast<std::size_t>(i % 8)])], i % 4 == 0 ? 0.8 : 0.5);
    }
  }
  const std::vector<MelodyNote> melody = {
      {0, 0, 0.75, "A4"}, {0, 0.75, 0.75, "D5"}, {0, 1.5, 0.5, "F5"}, {0, 2, 0.5, "E5"}, {0, 2.5, 0.5, "D5"}, {0, 3, 1, "A4"},
      {1, 0, 0.75, "Bb4"}, {1, 0.75, 0.75, "D5"}, {1, 1.5, 1, "F5"}, {1, 2.5, 0.5, "G5"}, {1, 3, 1, "F5"},
      {2, 0, 0.75, "A5"}, {2, 0.75, 0.75, "G5"}, {2, 1.5, 0.5, "F5"}, {2, 2, 1, "C5"}, {2, 3, 0.5, "F5"}, {2, 3.5, 0.5, "G5"},
      {3, 0, 1.5, "E5"}, {3, 1.5, 0.5, "G5"}, {3, 2, 1, "C6"}, {3, 3, 1, "G5"},
      {4, 0, 0.75, "A4"}, {4, 0.75, 0.75, "D5"}, {4, 1.5, 0.5, "F5"}, {4, 2, 1, "A5"}, {4, 3, 1, "F5"},
      {5, 0, 1.5, "D6"}, {5, 1.5, 0.5, "C6"}, {5, 2, 1, "Bb5"}, {5, 3, 1, "F5"},
      {6, 0, 0.75, "E5"}, {6, 0.75, 0.75, "G5"}, {6, 1.5, 1, "C6"}, {6, 2.5, 0.5, "Bb5"}, {6, 3, 1, "G5"},
      {7, 0, 1.5, "A5"}, {7, 1.5, 0.5, "C#6"}, {7, 2, 1, "E6"}, {7, 3, 0.5, "C#6"}, {7, 3.5, 0.5, "A5"},
      {8, 0, 2, "D6"}, {8, 2, 1, "Bb5"}, {8, 3, 1, "G5"},
      {9, 0, 2, "A5"}, {9, 2, 1, "F5"}, {9, 3, 1, "D5"},
      {10, 0, 1, "F5"}, {10, 1, 1, "Bb5"}, {10, 2, 1.5, "D6"}, {10, 3.5, 0.5, "C6"},
      {11, 0, 2, "C6"}, {11, 2, 1, "G5"}, {11, 3, 1, "E5"},
      {12, 0, 1, "G5"}, {12, 1, 1, "Bb5"}, {12, 2, 1, "D6"}, {12, 3, 1, "G6"},
      {13, 0, 1.5, "F6"}, {13, 1.5, 0.5, "E6"}, {13, 2, 2, "D6"},
      {14, 0, 1, "D6"}, {14, 1, 1, "F6"}, {14, 2, 2, "Bb5"},
      {15, 0, 1, "C#6"}, {15, 1, 1, "E6"}, {15, 2, 2, "A5"},
  };
  playMelody(s, melody, 0.85, [&](double t, double hold, int note) { lead(ld, t, hold, note, 0.8, LeadKind::Pulse); });
  Buf ldWet = withEcho(ld.data, 0.75 * s.beatSec(), 0.3, 0.32);
  Buf arWet = withEcho(ar.data, 0.5 * s.beatSec(), 0.3, 0.3);
  return mixSong({{&dr.data, -17, 0.12}, {&bs.data, -19, 0.0}, {&pl.data, -25, 0.3}, {&pad.data, -28, 0.6},
                  {&arWet, -28, 0.4}, {&ldWet, -20, 0.35}},
                 -13, 0.9, 1.6);
}

// ---------------------------------------------------------------------------------------------
// Sound effects

Buf sfxClick(Rng& rng) {
  Buf b(samples(0.06));
  Phasor a, c;
  Svf bp, lp;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The tone drops from 2100 to 1500 Hz within a few milliseconds, which the ear takes as a tap
    // rather than a beep.
    const double tone = sine(a.step(1500.0 * (1.0 + 0.4 * std::exp(-t * 200.0)))) * std::exp(-t / 0.008);
    const double body = 0.5 * sine(c.step(420.0)) * std::exp(-t / 0.015);
    const double tick = 0.6 * bp.run(rng.bi(), 3500.0, 1.5).bp * std::exp(-t / 0.003);
    b[i] = lp.run(tone * 0.6 + body + tick, 5000.0, 0.7).lp;
  }
  return finishOneShot(std::move(b), 0.012);
}

// Loopable boost: a jet of filtered noise whose colour swells twice per loop, plus a turbine
// whine. Every periodic part has a whole number of cycles in the loop.
Buf sfxNitro(Rng& rng) {
  const double len = 1.5;
  Buf b(samples(len));
  // The noise is drawn once, up front, so both passes of runCircular hear the same samples.
  // Drawing it inside the callback would give the two passes different noise and break the seam.
  for (double& x : b) x = rng.bi();
  Svf bp, lp;
  std::size_t i = 0;
  runCircular(b, [&](double x) {
    // i runs on through both passes, and the remainder brings the time back to 0 when the second
    // one starts.
    const double t = static_cast<double>(i % b.size()) / kRate;
    ++i;
    const double swell = std::sin(kTwoPi * 2.0 * t / len);
    const double jet = bp.run(x, 1500.0 * std::pow(2.0, 0.7 * swell), 1.1).bp;
    const double roar = lp.run(x, 450.0, 0.7).lp;
    const double flutter = 1.0 + 0.12 * std::sin(kTwoPi * 12.0 * t);
    // The derivative of this offset is a swing of 6 Hz either way. Doubling it for the upper tone
    // keeps that tone an exact octave above. Over 1.5 s the vibrato makes 6 cycles, the flutter 18
    // and the whine 1800.
    const double fm = 6.0 * std::sin(kTwoPi * 4.0 * t) / (kTwoPi * 4.0);  // vibrato as a phase offset
    const double whine = 0.06 * std::sin(kTwoPi * (1200.0 * t + fm)) + 0.03 * std::sin(kTwoPi * (2400.0 * t + 2.0 * fm));
    return (jet * (1.0 + 0.3 * swell) + 1.2 * roar) * flutter + whine;
  });
  softClip(b, 1.3);
  return finishLoop(std::move(b));
}

struct EngineParams {
  // Keep this a multiple of four, as 36 and 28 are, so the four-step firing pattern also continues
  // across the seam. The struct is filled by position, so new fields shift the values in the
  // callers.
  int pulses;         // firing pulses per loop (loop is 1 s, so this is also the rate in Hz)
  double jitterSec;   // timing wobble of each pulse
  double ampVar;      // random level change of each pulse
  std::array<double, 4> firing;  // level pattern over four pulses: the lope of the cylinders
  double res1, res2;  // exhaust resonances
  double noise;       // share of rasp in each pulse
  double cutoff;      // muffler
  double drive;       // saturation
  double wash;        // propeller and water noise under the motor
};

// Motor loop: a train of exhaust pulses placed around a circular 1 s buffer, then muffled and
// saturated around the loop, so the seam is just another pulse gap.
Buf sfxEngine(Rng& rng, const EngineParams& p) {
  const std::size_t n = samples(1.0);
  Buf b(n, 0.0);
  const double period = 1.0 / p.pulses;
  for (int k = 0; k < p.pulses; ++k) {
    // The wobble can put the first pulse slightly before zero; the wrapped index below then places
    // its start at the end of the loop.
    const double t0 = k * period + rng.bi() * p.jitterSec;
    const double amp = p.firing[static_cast<std::size_t>(k % 4)] * (1.0 + rng.bi() * p.ampVar);
    const long s0 = std::lround(t0 * kRate);
    // A pulse fills 95 percent of its gap. At 36 pulses that is 582 samples, and tailFade brings
    // it to zero there.
    const std::size_t len = samples(period * 0.95);
    Svf nf;
    for (std::size_t i = 0; i < len; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double env = std::min(1.0, t / 0.0008) * std::exp(-t / 0.007);
      const double tone = 0.8 * std::sin(kTwoPi * p.res1 * t) + 0.35 * std::sin(kTwoPi * p.res2 * t);
      const double rasp = p.noise * nf.run(rng.bi(), 1400.0, 0.8).bp * std::exp(-t / 0.004);
      const long idx = ((s0 + static_cast<long>(i)) % static_cast<long>(n) + static_cast<long>(n)) % static_cast<long>(n);
      b[static_cast<std::size_t>(idx)] += amp * (env * tone + rasp) * tailFade(t, period * 0.95, 0.003);
    }
  }
  // Hull and water: a low hum at the firing rate and a soft propeller wash.
  Buf wash(n);
  for (double& x : wash) x = rng.bi();
  Svf wl;
  // Filtered around the loop for the same reason as the main buffer, so the noise does not jump at
  // the seam.
  runCircular(wash, [&](double x) { return wl.run(x, 1200.0, 0.6).lp; });
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // pulses is an integer and the loop lasts one second, so both sines finish on a whole cycle.
    b[i] += 0.25 * std::sin(kTwoPi * p.pulses * t) + p.wash * wash[i] * (1.0 + 0.4 * std::sin(kTwoPi * p.pulses * t));
  }
  Svf muffler;
  runCircular(b, [&](double x) { return muffler.run(x, p.cutoff, 0.75).lp; });
  // Saturating after the muffler adds overtones that the low-pass would otherwise take away, so
  // drive shapes the growl and cutoff the body beneath it.
  softClip(b, p.drive);
  return finishLoop(std::move(b));
}

Buf sfxEnginePlayer(Rng& rng) {
  return sfxEngine(rng, {36, 0.0003, 0.08, {1.0, 0.85, 0.95, 0.85}, 110.0, 220.0, 0.3, 950.0, 1.5, 0.35});
}

// Set against the player's engine it fires more slowly, with four times the jitter, a more uneven
// pattern, more rasp, a lower cutoff and harder drive, which makes it rougher and easy to tell
// apart.
Buf sfxEngineEnemy(Rng& rng) {
  return sfxEngine(rng, {28, 0.0012, 0.25, {1.0, 0.65, 0.9, 0.55}, 85.0, 170.0, 0.55, 750.0, 2.6, 0.6});
}

struct Mode {
  // tau is the time in seconds for the mode to fall to about 37 percent.
  double hz, amp, tau;
};

void addModes(Buf& b, Rng& rng, const std::vector<Mode>& modes, double start) {
  const std::size_t s0 = samples(start);
  for (const auto& m : modes) {
    // Each mode is detuned by up to 1 percent and gets a random phase, two draws per mode. The
    // short ramp in the sum is needed because a random phase rarely starts at zero.
    const double hz = m.hz * (1.0 + 0.01 * rng.bi());
    const double ph = rng.uni();
    for (std::size_t i = s0; i < b.size(); ++i) {
      const double t = static_cast<double>(i - s0) / kRate;
      b[i] += m.amp * std::exp(-t / m.tau) * std::sin(kTwoPi * (hz * t + ph)) * std::min(1.0, t / 0.0005);
    }
  }
}

Buf sfxHitLight(Rng& rng) {
  Buf b(samples(0.45), 0.0);
  // The frequencies are not multiples of one another, and the higher ones fade sooner, as in
  // struck metal.
  addModes(b, rng, {{620, 1.0, 0.12}, {1438, 0.6, 0.08}, {2635, 0.35, 0.05}, {4110, 0.2, 0.03}}, 0.0);
  Svf bp;
  Phasor knock;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // Turns down the ringing alone, so it must come before the noise and the knock are added to
    // the same sample.
    b[i] *= 0.6;
    b[i] += 1.2 * bp.run(rng.bi(), 3000.0, 0.9).bp * std::exp(-t / 0.004);
    b[i] += 1.0 * sine(knock.step(240.0 * (1.0 + 0.3 * std::exp(-t * 60.0)))) * std::exp(-t / 0.03);
  }
  return finishOneShot(addReverb(b, -14, 0.5, 0.7, 0.4, false), 0.04);
}

Buf sfxHitHeavy(Rng& rng) {
  Buf b(samples(1.0), 0.0);
  // The pair at 180 and 182.3 Hz beats slowly and makes the hull groan; the random detuning varies
  // the speed. The modes start 4 ms in, just after the blow.
  addModes(b, rng, {{180, 0.6, 0.35}, {182.3, 0.5, 0.33}, {265, 0.45, 0.25}, {376, 0.4, 0.2}, {461, 0.3, 0.15},
                    {704, 0.2, 0.1}, {936, 0.15, 0.07}},
           0.004);
  Svf crunch;
  Svf crackle;
  Phasor thud;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double boom = 1.6 * sine(thud.step(50.0 + 45.0 * std::exp(-t * 25.0))) * std::exp(-t / 0.12);
    const double grind = 1.4 * crunch.run(rng.bi(), 1200.0, 0.7).lp * std::exp(-t / 0.06);
    // About one sample in 250 gets a spike, so around 13 in 0.15 s, and the crackle filter turns
    // each one into a short ping. After 0.15 s the test stops early and no further number is drawn
    // for it.
    const double splinter = t < 0.15 && rng.uni() < 0.004 ? rng.bi() * 6.0 : 0.0;
    b[i] += boom + grind + crackle.run(splinter, 2500.0, 1.5).bp * std::exp(-t / 0.08);
  }
  // Clipping before the reverb distorts the impact itself and leaves the tail clean.
  softClip(b, 1.8);
  return finishOneShot(addReverb(b, -12, 0.8, 0.75, 0.4, false), 0.08);
}

Buf sfxExplosion(Rng& rng) {
  const double len = 2.2;
  Buf b(samples(len), 0.0);
  Svf crackHp, body, rumbleLp, deb;
  Phasor sub;
  double brown = 0.0;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // One noise sample feeds crack, boom and rumble, so the layers belong together and sound like
    // one event.
    const double w = rng.bi();
    const double crack = 1.5 * crackHp.run(w, 1500.0, 0.7).hp * std::exp(-t / 0.015);
    const double bodyEnv = std::min(1.0, t / 0.005) * std::exp(-t / 0.45);
    // The cutoff falls from 3650 towards 150 Hz, so the blast darkens as it fades.
    const double boom = 1.4 * body.run(w, 150.0 + 3500.0 * std::exp(-t / 0.25), 0.8).lp * bodyEnv;
    const double thump = 1.6 * sine(sub.step(30.0 + 60.0 * std::exp(-t / 0.08))) * std::exp(-t / 0.35);
    // A running sum of the noise gives a deep rumble. The factor 0.995 lets old values leak away,
    // otherwise the sum would wander off without limit.
    brown = 0.995 * brown + 0.05 * w;
    const double rumbleEnv = std::min(1.0, t / 0.1) * std::exp(-t / 0.8) * (1.0 + 0.3 * std::sin(kTwoPi * 3.1 * t));
    const double rumble = 3.0 * rumbleLp.run(brown, 120.0, 0.7).lp * rumbleEnv;
    const double debris = (t > 0.05 && t < 1.2 && rng.uni() < 0.0025) ? rng.bi() * 8.0 * std::exp(-t / 0.4) : 0.0;
    b[i] = crack + boom + thump + rumble + deb.run(debris, 1800.0, 2.0).bp;
  }
  softClip(b, 2.0);
  Buf out = addReverb(b, -10, 1.3, 0.82, 0.5, false);
  // finishOneShot applies the same fade again, so halfway through the last quarter second the
  // level is a quarter instead of a half. The explosion still rumbles near its end and needs the
  // longer close.
  fadeEdges(out, 0.0, 0.25);
  return finishOneShot(std::move(out), 0.25);
}

Buf sfxPickupBoost(Rng& rng) {
  // Does not wrap, and the last note ends at 0.18 + 0.45 = 0.63 s, which leaves room for echo and
  // reverb.
  Track tr(samples(0.8), false);
  const std::array<const char*, 4> notes = {"C6", "E6", "G6", "C7"};
  for (std::size_t k = 0; k < notes.size(); ++k) {
    const double f = midiHz(noteNumber(notes[k]));
    tr.add(0.06 * k, 0.45, [=, ph = Phasor{}](double t) mutable {
      // Each note starts a semitone low and slides into tune within about 20 ms.
      const double glide = f * std::pow(2.0, -std::exp(-t * 150.0) / 12.0);
      const double p = ph.step(glide);
      const double s = sine(p) + 0.3 * std::sin(3.0 * kTwoPi * p) + 0.1 * std::sin(5.0 * kTwoPi * p);
      return s * std::min(1.0, t / 0.003) * std::exp(-t / 0.15) * tailFade(t, 0.45, 0.05);
    });
  }
  Svf sw;
  Rng r(rng.next());
  // Capturing by reference is fine here, because add calls the voice before it returns and keeps
  // nothing. The half sine is zero at both ends of the sweep, so it needs no other fade.
  tr.add(0.0, 0.3, [&](double t) {
    return 0.25 * sw.run(r.bi(), 2000.0 + 8000.0 * t / 0.3, 2.0).bp * std::sin(kPi * t / 0.3);
  });
  Buf b = withEcho(tr.data, 0.09, 0.3, 0.3);
  return finishOneShot(addReverb(b, -12, 0.7, 0.75, 0.3, false), 0.05);
}

Buf sfxPickupShield(Rng& rng) {
  Track tr(samples(1.1), false);
  const std::array<const char*, 3> notes = {"A5", "C#6", "E6"};
  for (std::size_t k = 0; k < notes.size(); ++k) {
    const double f = midiHz(noteNumber(notes[k]));
    tr.add(0.03 * k, 1.0, [=, a = Phasor{}, b = Phasor{}](double t) mutable {
      const double s = sine(a.step(f - 3.0)) + sine(b.step(f + 3.0));  // slow beating: a shimmer
      return 0.5 * s * std::min(1.0, t / 0.02) * std::exp(-t / 0.4) * tailFade(t, 1.0, 0.1);
    });
    // An octave above the shimmer, with a harmonic ratio of 2, so it adds sparkle without
    // clashing.
    bell(tr, 0.03 * k, 1.0, noteNumber(notes[k]) + 12, 0.25, 4.0, 2.0);
  }
  Svf sw;
  Rng r(rng.next());
  tr.add(0.0, 0.5, [&](double t) {
    return 0.2 * sw.run(r.bi(), 1500.0 + 5000.0 * t / 0.5, 3.0).bp * std::sin(kPi * t / 0.5);
  });
  return finishOneShot(addReverb(tr.data, -8, 1.0, 0.8, 0.3, false), 0.1);
}

// Wooden mallet notes: fundamental plus the bright fourth partial that dies almost at once.
Buf sfxPickupRepair(Rng&) {
  // The generator is not used, but the table in kSounds needs one signature for all makers. This
  // sound is therefore the same for any seed.
  Track tr(samples(0.9), false);
  auto mallet = [&](double start, const char* name, double vel) {
    const double f = midiHz(noteNumber(name));
    tr.add(start, 0.6, [=, a = Phasor{}, b = Phasor{}, c = Phasor{}](double t) mutable {
      const double s = sine(a.step(f)) * std::exp(-t / 0.18) + 0.35 * sine(b.step(f * 4.0)) * std::exp(-t / 0.025) +
                       0.15 * sine(c.step(f * 10.0)) * std::exp(-t / 0.008);
      return s * std::min(1.0, t / 0.001) * tailFade(t, 0.6, 0.06) * vel;
    });
  };
  mallet(0.0, "G5", 0.9);
  mallet(0.11, "D6", 0.9);
  // The last two notes are struck together and close the phrase as a chord.
  mallet(0.22, "B5", 0.6);
  mallet(0.22, "G6", 0.7);
  return finishOneShot(addReverb(tr.data, -12, 0.8, 0.75, 0.4, false), 0.06);
}

Buf sfxBombBeep(Rng&) {
  Buf b(samples(0.18), 0.0);
  // The tone is held for 0.12 s and released over 0.03 s, so the last 30 ms of the buffer are
  // silent.
  const Adsr env{0.002, 0.02, 0.8, 0.03};
  Phasor ph;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double p = ph.step(1318.5);  // E6
    b[i] = (sine(p) + 0.25 * std::sin(3.0 * kTwoPi * p) + 0.1 * std::sin(2.0 * kTwoPi * p)) * adsr(env, t, 0.12);
  }
  return finishOneShot(std::move(b), 0.01);
}

Buf sfxSplash(Rng& rng) {
  Track tr(samples(1.3), false);
  Svf imp, spray, body;
  for (std::size_t i = 0; i < tr.data.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double w = rng.bi();
    const double hit = 1.2 * imp.run(w, 800.0 + 2500.0 * std::exp(-t / 0.1), 0.8).lp * std::min(1.0, t / 0.008) * std::exp(-t / 0.12);
    const double hiss = 0.7 * spray.run(w, 4500.0, 0.8).bp * std::min(1.0, t / 0.02) * std::exp(-t / 0.25);
    const double slosh = 0.8 * body.run(w, 300.0, 0.7).lp * std::exp(-t / 0.4);
    // This assigns rather than adds, so the water noise has to be written before the bubbles are
    // mixed in.
    tr.data[i] = hit + hiss + slosh;
  }
  // Bubbles ring and rise in pitch as they shrink; fewer of them as the splash settles.
  for (int k = 0; k < 28; ++k) {
    // The power crowds the bubbles towards the beginning: a draw of 0.5 gives 0.03 + 0.8 * 0.287 =
    // 0.26 s rather than 0.43.
    const double start = 0.03 + 0.8 * std::pow(rng.uni(), 1.8);
    const double f0 = rng.range(350.0, 1400.0);
    const double tau = rng.range(0.015, 0.04);
    const double amp = rng.range(0.2, 0.5) * std::exp(-start / 0.5);
    tr.add(start, 0.08, [=, ph = Phasor{}](double t) mutable {
      // The pitch climbs by nearly half over the 80 ms of a bubble.
      return amp * sine(ph.step(f0 * (1.0 + 6.0 * t))) * std::min(1.0, t / 0.001) * std::exp(-t / tau) * tailFade(t, 0.08, 0.01);
    });
  }
  return finishOneShot(addReverb(tr.data, -14, 0.6, 0.7, 0.4, false), 0.1);
}

Buf sfxCheckpoint(Rng&) {
  Track tr(samples(1.5), false);
  const std::array<const char*, 4> run = {"G5", "C6", "E6", "G6"};
  for (std::size_t k = 0; k < run.size(); ++k) {
    const int note = noteNumber(run[k]);
    const double f = midiHz(note);
    // Three quick notes lead to a fourth that is held.
    const double hold = k == 3 ? 0.5 : 0.08;
    const Adsr env{0.004, 0.08, 0.6, 0.25};
    tr.add(0.09 * k, hold + env.r, [=, ph = Phasor{}](double t) mutable {
      const double p = ph.step(f);
      // A triangle made from the phase: +1 at p = 0, -1 at p = 0.5 and back again.
      const double tri = 2.0 * std::abs(2.0 * p - 1.0) - 1.0;
      return (0.6 * tri + 0.4 * sine(p)) * adsr(env, t, hold) * 0.7;
    });
    bell(tr, 0.09 * k, 1.0, note, 0.35, 4.0);
  }
  // The chord enters at 0.27 s, together with the last note of the run.
  for (const char* n : {"C6", "E6", "G6"}) bell(tr, 0.27, 1.1, noteNumber(n) - 12, 0.3, 3.0, 2.0);
  Buf b = withEcho(tr.data, 0.14, 0.25, 0.25);
  return finishOneShot(addReverb(b, -10, 1.0, 0.78, 0.35, false), 0.1);
}

// ---------------------------------------------------------------------------------------------
// Table of files, shared by writing and checking

struct SoundDef {
  // Both the file name and part of the seed, so a renamed sound comes out with different noise.
  const char* name;
  bool loop;
  // Length limits for checkAll; rendering does not look at them.
  double minSec, maxSec;
  Buf (*make)(Rng&);
};

// The order affects just the order of work and output, because each sound has its own seed. The
// count has to be kept equal to the number of entries: with too few, the remaining ones would have
// null pointers.
const std::array<SoundDef, 17> kSounds = {{
    {"click.wav", false, 0.04, 0.08, sfxClick},
    {"nitro.wav", true, 1.3, 1.7, sfxNitro},
    {"engine_player.wav", true, 0.9, 1.1, sfxEnginePlayer},
    {"engine_enemy.wav", true, 0.9, 1.1, sfxEngineEnemy},
    {"hit_light.wav", false, 0.2, 0.6, sfxHitLight},
    {"hit_heavy.wav", false, 0.5, 1.2, sfxHitHeavy},
    {"explosion.wav", false, 1.8, 2.5, sfxExplosion},
    {"pickup_boost.wav", false, 0.4, 1.2, sfxPickupBoost},
    {"pickup_shield.wav", false, 0.4, 1.2, sfxPickupShield},
    {"pickup_repair.wav", false, 0.4, 1.2, sfxPickupRepair},
    {"bomb_beep.wav", false, 0.1, 0.3, sfxBombBeep},
    {"splash.wav", false, 0.8, 1.6, sfxSplash},
    {"checkpoint.wav", false, 0.9, 2.0, sfxCheckpoint},
    {"music_menu_1.wav", true, 20.0, 30.0, musicMenu1},
    {"music_menu_2.wav", true, 20.0, 30.0, musicMenu2},
    {"music_level_1.wav", true, 20.0, 30.0, musicLevel1},
    {"music_level_2.wav", true, 20.0, 30.0, musicLevel2},
}};

// ---------------------------------------------------------------------------------------------
// WAV files

void put16(std::vector<unsigned char>& o, std::uint32_t v) {
  // Low byte first, as WAV requires. Shifting instead of copying memory gives the same file on
  // machines of either byte order.
  o.push_back(static_cast<unsigned char>(v & 0xFF));
  o.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
void put32(std::vector<unsigned char>& o, std::uint32_t v) {
  put16(o, v & 0xFFFF);
  put16(o, v >> 16);
}
// Copies exactly four characters without the terminator, so the trailing space in "fmt " counts.
void putTag(std::vector<unsigned char>& o, const char* tag) { o.insert(o.end(), tag, tag + 4); }

// Writes to a temporary name first, so an interrupted run never leaves a half-written file.
void writeWav(const fs::path& path, const Buf& b) {
  const auto dataBytes = static_cast<std::uint32_t>(b.size() * 2);
  std::vector<unsigned char> o;
  o.reserve(44 + dataBytes);
  putTag(o, "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 44 bytes of header minus 8 makes 36.
  put32(o, 36 + dataBytes);
  putTag(o, "WAVE");
  putTag(o, "fmt ");
  put32(o, 16);
  put16(o, 1);  // PCM
  put16(o, 1);  // mono
  put32(o, kRate);
  // Bytes per second, then below it bytes per sample frame and bits per sample; all follow from
  // mono 16-bit.
  put32(o, kRate * 2);
  put16(o, 2);
  put16(o, 16);
  putTag(o, "data");
  put32(o, dataBytes);
  for (double x : b) {
    // The clamp keeps an out-of-range sample from wrapping to the opposite sign. Finished buffers
    // peak at 0.891 and do not reach it.
    const long s = std::clamp(std::lround(x * 32767.0), -32768L, 32767L);
    // The casts turn a negative sample into its 16-bit two's complement pattern, so -1 is stored
    // as FF FF.
    put16(o, static_cast<std::uint32_t>(static_cast<std::uint16_t>(static_cast<std::int16_t>(s))));
  }
  fs::path tmp = path;
  tmp += ".tmp";
  {
    // The inner block closes the stream before the rename, so all data is flushed and platforms
    // that refuse to rename an open file are satisfied. If a write fails, the exception leaves any
    // earlier file at path untouched.
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error("cannot write " + tmp.string());
    f.write(reinterpret_cast<const char*>(o.data()), static_cast<std::streamsize>(o.size()));
    if (!f) throw std::runtime_error("write failed for " + tmp.string());
  }
  fs::rename(tmp, path);
}

struct Wav {
  int channels = 0, rate = 0, bits = 0, format = 0;
  std::vector<std::int16_t> pcm;
};

std::uint32_t get32(const std::vector<unsigned char>& d, std::size_t at) {
  // The top byte is widened to unsigned first, since shifting a value of 128 or more by 24 bits
  // would not fit a signed int. The caller must have checked that four bytes are present.
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}
std::uint32_t get16(const std::vector<unsigned char>& d, std::size_t at) { return d[at] | (d[at + 1] << 8); }

Wav readWav(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot open " + path.string());
  const std::vector<unsigned char> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // Builds the exception but does not throw it, so the callers write throw themselves.
  auto fail = [&](const std::string& why) { return std::runtime_error(path.string() + ": " + why); };
  // The size test comes first because the other two read up to byte 12.
  if (d.size() < 12 || std::string(d.begin(), d.begin() + 4) != "RIFF" || std::string(d.begin() + 8, d.begin() + 12) != "WAVE")
    throw fail("not a RIFF/WAVE file");
  Wav w;
  bool haveFmt = false, haveData = false;
  for (std::size_t at = 12; at + 8 <= d.size();) {
    const std::string id(d.begin() + static_cast<long>(at), d.begin() + static_cast<long>(at) + 4);
    const std::uint32_t size = get32(d, at + 4);
    const std::size_t body = at + 8;
    // Written as a subtraction so that a huge size in the file cannot overflow a sum. The loop
    // condition guarantees that body is not beyond the end.
    if (size > d.size() - body) throw fail("chunk '" + id + "' runs past the end of the file");
    if (id == "fmt ") {
      // The bit depth is read at offset 14, so 16 bytes are the minimum; longer fmt chunks are
      // accepted.
      if (size < 16) throw fail("fmt chunk too short");
      w.format = static_cast<int>(get16(d, body));
      w.channels = static_cast<int>(get16(d, body + 2));
      w.rate = static_cast<int>(get32(d, body + 4));
      w.bits = static_cast<int>(get16(d, body + 14));
      haveFmt = true;
    } else if (id == "data") {
      // An odd last byte is ignored.
      w.pcm.resize(size / 2);
      for (std::size_t i = 0; i < w.pcm.size(); ++i)
        w.pcm[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(get16(d, body + 2 * i)));
      haveData = true;
    }
    // Chunks start at even offsets, so one of odd size is followed by a pad byte that its size
    // does not count. Unknown chunks are skipped the same way.
    at = body + size + (size & 1);
  }
  if (!haveFmt) throw fail("no fmt chunk");
  if (!haveData) throw fail("no data chunk");
  return w;
}

// Verifies every file: format, length, level, DC, silent edges on one-shots, and that the
// jump across a loop's seam is no bigger than the ordinary sample-to-sample steps inside it.
int checkAll(const fs::path& dir) {
  int failures = 0;
  std::uintmax_t total = 0;
  std::printf("%-20s %7s %8s %8s %8s  %s\n", "file", "sec", "peak dB", "rms dB", "KiB", "result");
  for (const auto& s : kSounds) {
    std::vector<std::string> problems;
    const fs::path path = dir / s.name;
    Wav w;
    try {
      w = readWav(path);
    } catch (const std::exception& e) {
      std::printf("%-20s %s\n", s.name, e.what());
      // An unreadable file counts as a failure, but the remaining ones are still checked.
      ++failures;
      continue;
    }
    total += fs::file_size(path);
    if (w.format != 1 || w.channels != 1 || w.rate != kRate || w.bits != 16) problems.push_back("not mono 16-bit PCM at 22050 Hz");
    const std::size_t n = w.pcm.size();
    const double sec = static_cast<double>(n) / kRate;
    if (sec < s.minSec || sec > s.maxSec) problems.push_back("length out of range");
    double peak = 0.0, sum = 0.0, sq = 0.0;
    std::size_t clipped = 0;
    std::vector<double> steps;
    for (std::size_t i = 0; i < n; ++i) {
      const double x = w.pcm[i] / 32768.0;
      peak = std::max(peak, std::abs(x));
      sum += x;
      sq += x * x;
      // Normalized files stay near 29204, so even one sample at full scale means that something
      // went wrong.
      if (w.pcm[i] >= 32767 || w.pcm[i] <= -32767) ++clipped;
      if (i > 0) steps.push_back(std::abs(x - w.pcm[i - 1] / 32768.0));
    }
    // -999 stands for silence, where the logarithm would be minus infinity, and it also fails the
    // level tests below.
    const double peakDb = peak > 0 ? 20.0 * std::log10(peak) : -999.0;
    const double rms = n ? std::sqrt(sq / static_cast<double>(n)) : 0.0;
    const double rmsDb = rms > 0 ? 20.0 * std::log10(rms) : -999.0;
    if (n == 0) problems.push_back("empty");
    if (peakDb < -1.6 || peakDb > -0.4) problems.push_back("peak not near -1 dBFS");
    if (rmsDb < -40.0) problems.push_back("nearly silent");
    if (clipped > 0) problems.push_back(std::to_string(clipped) + " clipped samples");
    if (n && std::abs(sum / static_cast<double>(n)) > 0.01) problems.push_back("DC offset");
    // 300 of 32768 is about -41 dB, low enough for a start or stop to go unnoticed.
    if (n && !s.loop && (std::abs(w.pcm.front()) > 300 || std::abs(w.pcm.back()) > 300))
      problems.push_back("starts or ends away from zero (click)");
    if (n > 2 && s.loop) {
      const double seam = std::abs(w.pcm.front() / 32768.0 - w.pcm.back() / 32768.0);
      std::sort(steps.begin(), steps.end());
      // The step that 99.9 percent of the others do not exceed. For a one-second loop it is entry
      // 22026 of 22049, so the 22 largest steps cannot hide a bad seam. The n > 2 test ensures
      // that steps is not empty.
      const double typical = steps[steps.size() * 999 / 1000];
      if (seam > typical) problems.push_back("loop seam jumps (click)");
    }
    std::string result = problems.empty() ? "ok" : "";
    for (const auto& p : problems) result += (result.empty() ? "" : "; ") + p;
    std::printf("%-20s %7.3f %8.2f %8.2f %8.1f  %s\n", s.name, sec, peakDb, rmsDb,
                static_cast<double>(fs::file_size(path)) / 1024.0, result.c_str());
    if (!problems.empty()) ++failures;
  }
  std::printf("total %.2f MiB\n", static_cast<double>(total) / (1024.0 * 1024.0));
  // A budget for the whole set; going over it adds one failure even if each file passed.
  if (total > 6u * 1024u * 1024u) {
    std::printf("total size above 6 MiB\n");
    ++failures;
  }
  if (failures) std::printf("%d file(s) failed\n", failures);
  // main returns this as the exit status, so a build script can rely on it.
  return failures ? 1 : 0;
}

int writeAll(const fs::path& dir, std::uint64_t seed) {
  // A folder that already exists is not an error here.
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) throw std::runtime_error("cannot create " + dir.string() + ": " + ec.message());
  for (const auto& s : kSounds) {
    Rng rng(seed ^ fnv1a(s.name));  // each file has its own stream: editing one leaves the rest
    const Buf b = s.make(rng);
    // Files are written one by one as they are rendered. If a later sound throws, the earlier ones
    // are already in place.
    writeWav(dir / s.name, b);
    std::printf("wrote %s (%.2f s)\n", (dir / s.name).string().c_str(), static_cast<double>(b.size()) / kRate);
  }
  return 0;
}

void usage() {
  std::fprintf(stderr,
               "usage: make_sounds --out DIR [--seed N]\n"
               "       make_sounds --check DIR\n");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::string out, check;
    std::uint64_t seed = kDefaultSeed;
    for (int i = 1; i < argc; ++i) {
      const std::string a = argv[i];
      auto value = [&]() -> std::string {
        // value moves i on past the argument it returns, so the loop does not read that argument
        // as an option.
        if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
        return argv[++i];
      };
      if (a == "--out") {
        out = value();
      } else if (a == "--check") {
        check = value();
      } else if (a == "--seed") {
        const std::string v = value();
        std::size_t used = 0;
        try {
          // used receives the number of characters parsed. Text that is not a number, or one too
          // large, throws and is turned into used = 0, and "12x" is caught below because 2 is not
          // the full length of 3.
          seed = std::stoull(v, &used);
        } catch (const std::exception&) {
          used = 0;
        }
        if (used == 0 || used != v.size()) throw std::runtime_error("--seed wants a non-negative integer, got '" + v + "'");
      } else if (a == "--help" || a == "-h") {
        usage();
        return 0;
      } else {
        usage();
        throw std::runtime_error("unknown argument '" + a + "'");
      }
    }
    // Equal means that both or neither were given, and exactly one is needed. An empty string
    // counts as not given.
    if (out.empty() == check.empty()) {
      usage();
      return 2;
    }
    return out.empty() ? checkAll(check) : writeAll(out, seed);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_sounds: %s\n", e.what());
    // Errors share exit code 1 with a failed check, while a wrong choice of mode returns 2.
    return 1;
  }
}
