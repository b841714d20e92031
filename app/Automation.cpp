/*
 * Runs a JSON script against a live World and Store, counts passed and failed expectations and
 * reports them on the output stream. run() passes the steps in order to runStep(), which picks a
 * handler from the step table; handlers that let time pass do so through frames() and the frame
 * hook. Value paths are shared ground: resolveTarget() finds the starting object, stepInto() walks
 * one part at a time, and read(), write() and call() build on them. A malformed step or an unknown
 * path throws and ends the script, while a failed expectation is counted and the script goes on.
 * Handlers use the frame time and step number that run() sets, so they depend on being called from
 * it.
 */
#include "app/Automation.h"

#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/store/Store.h"

namespace iw {

namespace {

// Empty parts are kept: "a..b" gives "a", "" and "b", and an empty path gives one empty part.
// Callers can therefore look at parts[0] without checking the size. A dot cannot be escaped, so a
// name containing one cannot be a single part.
std::vector<std::string> splitPath(const std::string& p) {
  std::vector<std::string> out;
  std::string cur;
  for (char ch : p) {
    if (ch == '.') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += ch;
    }
  }
  out.push_back(cur);
  return out;
}

// Accepts plain digits, so "-1" and "+1" are refused and "007" is 7. The index is written just on
// success; on false the caller's value is unchanged.
bool isIndex(const std::string& s, size_t& idx) {
  // Nine digits at most, so stoul cannot overflow; no list or child count comes near.
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  idx = size_t(std::stoul(s));
  return true;
}

Value storeValue(const Store& st, const std::string& key) {
  auto v = st.get(key);
  // A missing key is a readable state, not an error, so a script can expect a key to be absent or
  // wait until it appears.
  if (!v) return Value::none();
  switch (v->type) {
    case StoreValue::Type::Int: return Value::of(v->i);
    case StoreValue::Type::Float: return Value::of(v->f);
    case StoreValue::Type::Text: return Value::of(v->s);
  }
  return Value::none();
}

Json storeJson(const StoreValue& v) {
  switch (v.type) {
    case StoreValue::Type::Int: return v.i;
    case StoreValue::Type::Float: return v.f;
    case StoreValue::Type::Text: return escapeNonUtf8(v.s);  // a JSON file holds UTF-8 only
  }
  return nullptr;
}

// Entity references in "set" and "call" arguments name entities by path.
class PathContext : public LoadContext {
 public:
  explicit PathContext(World& w) : w_(w) {}
  // Failures are LoadErrors, so the code that loads a field or calls an operation can put the
  // value path or call text in front of the message.
  Entity* resolveEntity(const Json& ref) override {
    if (!ref.is_string()) throw LoadError("an entity reference is a path text");
    Entity* e = w_.find(ref.get<std::string>());
    if (!e) throw LoadError("no entity at path '" + ref.get<std::string>() + "'");
    return e;
  }
  std::shared_ptr<Template> resolveTemplate(const std::string& name) override { return w_.loadTemplate(name); }

 private:
  World& w_;
};

// A number within tol of a number, or a list of numbers each within tol of its counterpart.
bool nearJson(const Json& found, const Json& want, double tol) {
  if (found.is_number() && want.is_number()) return std::abs(found.get<double>() - want.get<double>()) <= tol;
  if (!found.is_array() || !want.is_array() || found.size() != want.size()) return false;
  // The test asks for "not within", which makes a NaN difference fail. Found [1, 2.05] against [1,
  // 2] passes with a tolerance of 0.1; lists inside lists fail, since the elements must be
  // numbers.
  for (size_t i = 0; i < found.size(); ++i)
    if (!found[i].is_number() || !want[i].is_number() || !(std::abs(found[i].get<double>() - want[i].get<double>()) <= tol))
      return false;
  return true;
}

std::string shortJson(const Json& j) { return jsonExcerpt(j, 200); }

}  // namespace

Automation::Automation(World& world, Store& store, Hooks hooks, std::ostream& out)
    : world_(world), store_(store), hooks_(std::move(hooks)), out_(out) {
  // With a default in place frames() can call this hook unchecked; the other hooks stay optional
  // and are tested before use. The lambda holds this, so the object must stay where it is while
  // the hook is in use.
  if (!hooks_.frame) hooks_.frame = [this](float dt) { world_.step(dt); };
}

int Automation::runFile(const std::string& path, float dt) {
  Json script;
  try {
    script = readJsonFile(path);
  } catch (const LoadError& e) {
    out_ << "script error: " << e.what() << "\n";
    // The same code run() gives for a script error, so the caller sees one code for a script that
    // could not be carried out.
    return 2;
  }
  return run(script, dt);
}

int Automation::run(const Json& script, float dt) {
  dt_ = dt;
  // Reset here so that one Automation can run several scripts, each with its own totals.
  passed_ = failed_ = 0;
  try {
    if (!script.is_object() || !script.contains("steps") || !script["steps"].is_array())
      throw ScriptError("a script is {\"steps\": [...]}");
    stepIndex_ = 0;
    for (auto& s : script["steps"]) {
      // Counted up before the step runs, so messages number the steps from 1 and an exception
      // names the step that threw it.
      ++stepIndex_;
      runStep(s);
    }
  } catch (const ScriptError& e) {
    out_ << "script error at step " << stepIndex_ << ": " << e.what() << "\n";
    out_ << passed_ << " passed, " << failed_ << " failed\n";
    // The remaining steps are dropped, but what the earlier ones did to the world and the store
    // stays.
    return 2;
  } catch (const LoadError& e) {
    // Reached when a handler lets a load error through, for example from a setter operation in
    // setField().
    out_ << "script error at step " << stepIndex_ << ": " << e.what() << "\n";
    out_ << passed_ << " passed, " << failed_ << " failed\n";
    return 2;
  } catch (const Json::exception& e) {
    // A value of the wrong kind where a step reads one ("expect_near": ["a", 1]).
    out_ << "script error at step " << stepIndex_ << ": " << e.what() << "\n";
    out_ << passed_ << " passed, " << failed_ << " failed\n";
    return 2;
  }
  out_ << passed_ << " passed, " << failed_ << " failed\n";
  // 0 means that no expectation failed, 1 that at least one did, and 2 is kept for scripts that
  // broke off.
  return failed_ ? 1 : 0;
}

void Automation::frames(int n) {
  // The hook decides what a frame consists of; the default one just steps the world.
  for (int i = 0; i < n; ++i) hooks_.frame(dt_);
}

// Passing expectations are counted silently. The wanted value comes as ready text because callers
// phrase it differently: a plain value, a tolerance, a range or a time limit.
void Automation::expectation(bool ok, const std::string& path, const std::string& want, const Json& found) {
  if (ok) {
    ++passed_;
    return;
  }
  ++failed_;
  out_ << "step " << stepIndex_ << ": " << path << ": expected " << want << ", found " << shortJson(found) << "\n";
}

// The first argument is the expected value and the second the found one; swapping them changes the
// result, since both the tolerance and the boolean rule depend on the expected side.
bool Automation::matches(const Json& e, const Json& f) const {
  if (e.is_number() && f.is_number()) {
    const double a = e.get<double>(), b = f.get<double>();
    // Two integers must be equal. Under the tolerance below, 200001 would pass for 200000, where
    // it allows a difference of 2.
    if (e.is_number_integer() && f.is_number_integer()) return e.get<int64_t>() == f.get<int64_t>();
    // The tolerance grows with the expected value but does not fall below 0.00001: an expected
    // 2000.0 accepts a difference of 0.02, an expected 0.0 one of 0.00001.
    return std::abs(a - b) <= 1e-5 * std::max(1.0, std::abs(a));
  }
  // Lets a script write true or false for a flag held as an integer: true matches 1 and not 2. The
  // reverse does not hold; an expected 1 against a found true reaches the last comparison and
  // fails.
  if (e.is_boolean() && f.is_number_integer()) return int64_t(e.get<bool>()) == f.get<int64_t>();
  if (e.is_array() && f.is_array()) {
    if (e.size() != f.size()) return false;
    for (size_t i = 0; i < e.size(); ++i)
      if (!matches(e[i], f[i])) return false;
    return true;
  }
  // Texts, null, booleans and objects must be equal as JSON. Numbers inside an object get no
  // tolerance.
  return e == f;
}

// Frame counts from script numbers: ones the run could finish, never an out-of-range cast.
double Automation::number(const Json& step, const char* k) {
  // The key must be present, because [] on a const JSON object cannot add a missing one. Callers
  // are chosen by that key or test for it first.
  if (!step[k].is_number()) throw ScriptError(std::string("'") + k + "' needs a number");
  return step[k].get<double>();
}

int Automation::frameCount(double n, const char* what, bool round) {
  constexpr double kMaxFrames = 100000000;  // about 19 days at 60 frames a second
  // Phrased as "not inside the range" so that NaN is refused along with infinity and negative
  // numbers, before the conversion to int.
  if (!(n >= 0 && n <= kMaxFrames)) throw ScriptError(std::string("'") + what + "' is out of range");
  // Rounding matters for counts that come from a division. One second at a float dt of 0.1 works
  // out at about 9.9999999 frames, which truncation would turn into 9 and rounding makes 10.
  return round ? int(std::lround(n)) : int(n);
}

// A step is run by the first action in this list that it names, so a "call" step may also
// carry "expect" and an "until" step its "timeout_seconds".
const std::vector<std::pair<const char*, Automation::StepHandler>>& Automation::stepTable() {
  // The order decides between actions: a step with both "load" and "frames" loads the scene and
  // does not run the frames. An action that carries "expect" as an extra has to stand above
  // "expect", as "call" does.
  static const std::vector<std::pair<const char*, StepHandler>> table = {
      {"load", &Automation::stepLoad},
      {"store", &Automation::stepStore},
      {"clear_store", &Automation::stepClearStore},
      {"frames", &Automation::stepFrames},
      {"seconds", &Automation::stepSeconds},
      {"until", &Automation::stepUntil},
      {"click", &Automation::stepPointer},
      {"press", &Automation::stepPointer},
      {"release", &Automation::stepPointer},
      {"tap", &Automation::stepTap},
      {"touch", &Automation::stepTouch},
      {"key_down", &Automation::stepKey},
      {"key_up", &Automation::stepKey},
      {"pad_down", &Automation::stepPad},
      {"pad_up", &Automation::stepPad},
      {"pad_axis", &Automation::stepPad},
      {"text", &Automation::stepText},
      {"call", &Automation::stepCall},
      {"set", &Automation::stepSet},
      {"expect", &Automation::stepExpect},
      {"expect_near", &Automation::stepExpectNear},
      {"expect_range", &Automation::stepExpectRange},
      {"dump", &Automation::stepDump},
      {"lifecycle", &Automation::stepLifecycle},
      {"screenshot", &Automation::stepScreenshot},
      {"log", &Automation::stepLog},
  };
  return table;
}

void Automation::runStep(const Json& step) {
  if (!step.is_object() || step.empty()) throw ScriptError("each step is an object with one action");
  for (const auto& [name, handler] : stepTable()) {
    if (step.contains(name)) {
      (this->*handler)(step);
      return;
    }
  }
  // The check at the top ruled out an empty object, so there is a first key to name.
  throw ScriptError("unknown action '" + step.begin().key() + "'");
}

void Automation::stepLoad(const Json& step) {
  if (!step["load"].is_string()) throw ScriptError("'load' needs a scene name");
  try {
    world_.loadSceneNow(step["load"].get<std::string>());
  } catch (const LoadError& e) {
    throw ScriptError(e.what());
  }
}

void Automation::stepStore(const Json& step) {
  if (!step["store"].is_object()) throw ScriptError("'store' needs an object of keys");
  // Checked first, whole: what the store cannot hold is refused rather than cut or wrapped.
  for (auto& [k, v] : step["store"].items()) {
    const std::string what = "store value for " + jsonExcerpt(k);
    if (k.size() > Store::kMaxKeyBytes) throw ScriptError("store key " + jsonExcerpt(k) + " is longer than " + std::to_string(Store::kMaxKeyBytes) + " bytes");
    if (v.is_number_integer()) {
      // Large positive numbers are compared as unsigned. Read as a signed 64-bit value,
      // 18446744073709551615 would turn into -1 and pass the range test.
      if (v.is_number_unsigned() ? v.get<uint64_t>() > uint64_t(INT32_MAX)
                                 : v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX)
        throw ScriptError(what + " " + jsonExcerpt(v) + " is outside the 32-bit integer range");
    } else if (v.is_number()) {
      try {
        // Called for its exception alone; the converted value is dropped here and made again when
        // the key is written.
        detail::floatOf(v);
      } catch (const LoadError& e) {
        throw ScriptError(what + ": " + e.what());
      }
    } else if (v.is_string()) {
      if (v.get_ref<const std::string&>().size() > Store::kMaxTextBytes)
        throw ScriptError(what + " is longer than " + std::to_string(Store::kMaxTextBytes) + " bytes");
    } else {
      throw ScriptError(what + " must be a number or a text");
    }
  }
  // Nothing is written until the whole object has passed, so a refused key leaves the store as it
  // was. Integers are tested first because is_number() is true for them as well, and the range
  // check above makes the narrowing cast exact.
  for (auto& [k, v] : step["store"].items()) {
    if (v.is_number_integer()) store_.setInt(k, int32_t(v.get<int64_t>()));
    else if (v.is_number()) store_.setFloat(k, detail::floatOf(v));
    else store_.setString(k, v.get<std::string>());
  }
}

void Automation::stepClearStore(const Json&) { store_.deleteAll(); }

// A fraction is cut off: 2.7 runs two frames.
void Automation::stepFrames(const Json& step) { frames(frameCount(number(step, "frames"), "frames", false)); }

void Automation::stepSeconds(const Json& step) {
  // A zero frame time makes this infinity or NaN, and frameCount() refuses both.
  frames(frameCount(number(step, "seconds") / double(dt_), "seconds", true));
}

// Runs frames until the listed values match together, or until the time is used up. The limit is
// counted in frames and not by a clock: the default 30 seconds at a dt of 0.02 is 1500 frames.
void Automation::stepUntil(const Json& step) {
  if (!step["until"].is_object()) throw ScriptError("'until' needs an object of value paths");
  const double timeout = step.contains("timeout_seconds") ? number(step, "timeout_seconds") : 30.0;
  const int maxFrames = frameCount(timeout / double(dt_), "timeout_seconds", true);
  // Reads the paths afresh on every call, as objects may come and go between frames. A value that
  // differs means waiting on, but a path that cannot be resolved throws and ends the script at
  // once.
  auto allMatch = [&] {
    for (auto& [p, want] : step["until"].items())
      if (!matches(want, read(p).toJson())) return false;
    return true;
  };
  int n = 0;
  // The condition is tested before the first frame, so values that already match cost no time, and
  // a timeout of 0 is a single test.
  while (!allMatch() && n < maxFrames) {
    frames(1);
    ++n;
  }
  // Each path counts as its own expectation, so a timeout names just the values that did not
  // match. No frame runs between the loop and this reading.
  for (auto& [p, want] : step["until"].items()) {
    const Json found = read(p).toJson();
    expectation(matches(want, found), p, shortJson(want) + " within " + std::to_string(timeout) + " s", found);
  }
}

// Acts on the named widget directly, wherever it is on screen and whatever covers it. Each such
// step also counts as an expectation that the widget can be used, so a successful click adds one
// to the passed total.
void Automation::stepPointer(const Json& step) {
  const char* kind = step.contains("click") ? "click" : step.contains("press") ? "press" : "release";
  if (!step[kind].is_string()) throw ScriptError(std::string("'") + kind + "' needs a target");
  const std::string target = step[kind].get<std::string>();
  PointerTarget* pt = pointerTargetOf(target);
  // Looked up a second time because the pointer interface found above does not lead to the entity,
  // whose active state is needed.
  Object* o = resolveTarget(target);
  Entity* e = detail::entityOf(o);
  const bool active = e && e->activeInHierarchy();
  // An inactive entity settles the matter before the widget is asked.
  const bool ok = active && pt->pointerInteractable();
  expectation(ok, target, "an active, interactable widget", active ? Json("not interactable") : Json("inactive"));
  if (!ok) return;
  const std::string k = kind;
  world_.runAsStep([&] {
    // A click is down, up and click in one go, with no frame between them. Separate "press" and
    // "release" steps leave room for frames in between, and neither calls pointerClick().
    if (k == "click") {
      pt->pointerDown();
      pt->pointerUp();
      pt->pointerClick();
    } else if (k == "press") {
      pt->pointerDown();
    } else {
      pt->pointerUp();
    }
  });
}

// Unlike "click", this goes through hit-testing: whatever is drawn on top at that pixel
// takes the press, as it would for a player.
void Automation::stepTap(const Json& step) {
  const Json& t = step["tap"];
  if (!t.is_array() || t.size() != 2 || !t[0].is_number() || !t[1].is_number())
    throw ScriptError("'tap' needs [x, y] in screen pixels");
  if (!hooks_.pointer) throw ScriptError("taps cannot be sent in this run");
  const vec2 at(t[0].get<float>(), t[1].get<float>());
  // One frame runs with the pointer down and one after it is lifted, so that the game meets both
  // states. A tap therefore moves the run on by two frames.
  hooks_.pointer(at, true);
  frames(1);
  hooks_.pointer(at, false);
  frames(1);
}

// A finger event as the touch screen sends it: it goes through SDL's event path, and the
// frames that follow see it, so a script holds a finger down across as many as it likes.
void Automation::stepTouch(const Json& step) {
  const Json& t = step["touch"];
  if (!t.is_object()) throw ScriptError("'touch' needs {\"down\"|\"move\"|\"up\": [x, y], \"finger\": N}");
  // Scripts with a single finger may leave the number out.
  int finger = 0;
  if (t.contains("finger")) {
    if (!t["finger"].is_number_integer() || t["finger"].get<int64_t>() < 0 || t["finger"].get<int64_t>() > 9)
      throw ScriptError("'finger' must be a whole number from 0 to 9");
    finger = t["finger"].get<int>();
  }
  const char* names[3] = {"down", "move", "up"};
  int which = -1;
  // The first name found stores its index; a second one sets 3, and it stays 3. So -1 means none
  // was given and 3 means too many, and both are refused below.
  for (int i = 0; i < 3; ++i)
    if (t.contains(names[i])) which = which < 0 ? i : 3;
  if (which < 0 || which > 2) throw ScriptError("'touch' needs exactly one of \"down\", \"move\" or \"up\"");
  const Json& at = t[names[which]];
  if (!at.is_array() || at.size() != 2 || !at[0].is_number() || !at[1].is_number())
    throw ScriptError(std::string("'touch' ") + names[which] + " needs [x, y] in screen pixels");
  if (!hooks_.touch) throw ScriptError("touches cannot be sent in this run");
  // The index is cast to the phase, so the names above and the enum's values must keep the same
  // order. No frame runs here; the script adds its own.
  hooks_.touch(finger, TouchPhase(which), vec2(at[0].get<float>(), at[1].get<float>()));
}

// Both key actions lead here, and a step naming both counts as "key_down". No frame runs in this
// step.
void Automation::stepKey(const Json& step) {
  const bool down = step.contains("key_down");
  const Json& k = step[down ? "key_down" : "key_up"];
  if (!k.is_string()) throw ScriptError("a key step needs a key name");
  if (!hooks_.key) throw ScriptError("keys cannot be sent in this run");
  hooks_.key(k.get<std::string>(), down);
}

// Gamepad controls by the names the CONTROLS panel shows: a button, a trigger or one direction
// of a stick. Injected like the keys, so the next frame sees them as a connected pad's.
void Automation::stepPad(const Json& step) {
  // All three pad actions are reduced to a control name and a value from 0 to 1: "pad_down" is 1,
  // "pad_up" is 0 and "pad_axis" gives the value itself. Negative values are refused because the
  // opposite stick direction is a control of its own.
  std::string name;
  float value = 0;
  if (step.contains("pad_axis")) {
    const Json& a = step["pad_axis"];
    if (!a.is_array() || a.size() != 2 || !a[0].is_string() || !a[1].is_number() || a[1].get<double>() < 0 || a[1].get<double>() > 1)
      throw ScriptError("'pad_axis' needs [\"control\", value from 0 to 1]");
    name = a[0].get<std::string>();
    value = a[1].get<float>();
  } else {
    const bool down = step.contains("pad_down");
    const Json& k = step[down ? "pad_down" : "pad_up"];
    if (!k.is_string()) throw ScriptError("a pad step needs a control name");
    name = k.get<std::string>();
    value = down ? 1.0f : 0.0f;
  }
  if (!Input::injectGamepadControl(name, value)) throw ScriptError("'" + name + "' is no gamepad control");
}

// Typed text, as the keyboard (or the phone's on-screen one) sends it to a text field.
void Automation::stepText(const Json& step) {
  if (!step["text"].is_string()) throw ScriptError("'text' needs a string");
  Input::injectText(step["text"].get<std::string>());
}

void Automation::stepCall(const Json& step) {
  if (!step["call"].is_string()) throw ScriptError("'call' needs \"TARGET.Operation\"");
  const std::string c = step["call"].get<std::string>();
  // The last dot splits target from operation, so the target may contain dots itself.
  const size_t dot = c.rfind('.');
  if (dot == std::string::npos) throw ScriptError("'call' needs \"TARGET.Operation\"");
  std::vector<Json> args;
  if (step.contains("args")) {
    if (!step["args"].is_array()) throw ScriptError("'args' must be a list");
    for (auto& a : step["args"]) args.push_back(a);
  }
  // The operation runs once, and the checks below look at that one result. A step may carry
  // several of them, and each is counted separately.
  const Value r = call(c, args);
  const Json found = r.toJson();
  // Here "expect" is the wanted result itself, not an object of value paths as in a step of its
  // own.
  if (step.contains("expect")) expectation(matches(step["expect"], found), c, shortJson(step["expect"]), found);
  if (step.contains("expect_near")) {
    const Json& en = step["expect_near"];
    if (!en.is_array() || en.size() != 2 || !en[1].is_number()) throw ScriptError("'expect_near' needs [value, tolerance]");
    const bool ok = nearJson(found, en[0], en[1].get<double>());
    expectation(ok, c, shortJson(en[0]) + " +- " + shortJson(en[1]), found);
  }
  if (step.contains("expect_range")) {
    const Json& er = step["expect_range"];
    if (!er.is_array() || er.size() != 2) throw ScriptError("'expect_range' needs [min, max]");
    // Both ends belong to the range. A result that is not a number fails the expectation before
    // the limits are read.
    const bool ok = found.is_number() && found.get<double>() >= er[0].get<double>() && found.get<double>() <= er[1].get<double>();
    expectation(ok, c, "within " + shortJson(er), found);
  }
}

void Automation::stepSet(const Json& step) {
  if (!step["set"].is_object()) throw ScriptError("'set' needs an object of value paths");
  // Written one after another with no check beforehand, so an error leaves the values set before
  // it in place.
  for (auto& [p, v] : step["set"].items()) write(p, v);
}

void Automation::stepExpect(const Json& step) {
  if (!step["expect"].is_object()) throw ScriptError("'expect' needs an object of value paths");
  // A wrong value is counted and the remaining paths are still compared; a path that cannot be
  // resolved ends the script.
  for (auto& [p, want] : step["expect"].items()) {
    const Json found = read(p).toJson();
    expectation(matches(want, found), p, shortJson(want), found);
  }
}

void Automation::stepExpectNear(const Json& step) {
  if (!step["expect_near"].is_object()) throw ScriptError("'expect_near' needs an object of value paths");
  // The tolerance is absolute, unlike the relative one in matches(): [100, 0.5] accepts 99.5 to
  // 100.5.
  for (auto& [p, spec] : step["expect_near"].items()) {
    if (!spec.is_array() || spec.size() != 2 || !spec[1].is_number()) throw ScriptError("'" + p + "' needs [expected, tolerance]");
    const Json found = read(p).toJson();
    expectation(nearJson(found, spec[0], spec[1].get<double>()), p, shortJson(spec[0]) + " +- " + shortJson(spec[1]), found);
  }
}

void Automation::stepExpectRange(const Json& step) {
  if (!step["expect_range"].is_object()) throw ScriptError("'expect_range' needs an object of value paths");
  for (auto& [p, spec] : step["expect_range"].items()) {
    if (!spec.is_array() || spec.size() != 2) throw ScriptError("'" + p + "' needs [min, max]");
    const Json found = read(p).toJson();
    // Inclusive at both ends, as in a "call" step. A limit that is not a number raises a JSON
    // exception, which run() reports as a script error.
    const bool ok = found.is_number() && found.get<double>() >= spec[0].get<double>() && found.get<double>() <= spec[1].get<double>();
    expectation(ok, p, "within " + shortJson(spec), found);
  }
}

void Automation::stepDump(const Json& step) {
  if (!step["dump"].is_string()) throw ScriptError("'dump' needs a file name");
  const std::string file = outputPath(step["dump"].get<std::string>());
  std::ofstream f(file);
  if (!f) throw ScriptError("cannot write " + file);
  // Entity names and texts go into the dump as they are, and dump() would by default throw on
  // bytes that are not UTF-8; the replace handler puts a substitute character there instead.
  f << dumpState().dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
}

// The same events SDL reports for the window and the app, through the same input path.
void Automation::stepLifecycle(const Json& step) {
  const Json& l = step["lifecycle"];
  // Anything but a text becomes an empty string and so ends in the error that lists the valid
  // events.
  const std::string ev = l.is_string() ? l.get<std::string>() : std::string();
  if (ev == "focus_lost" || ev == "focus_gained") Input::injectFocus(ev == "focus_gained");
  else if (ev == "background" || ev == "foreground") Input::injectBackground(ev == "background");
  else if (ev == "low_memory") Input::notifyLowMemory();
  else if (ev == "context_lost") {
    // A missing hook and a hook that reports failure are treated alike: a note is printed, and
    // neither a failure nor a script error results.
    if (!hooks_.loseContext || !hooks_.loseContext())
      out_ << "step " << stepIndex_ << ": no GL context to lose in a headless run\n";
  } else throw ScriptError("'lifecycle' needs \"focus_lost\", \"focus_gained\", \"background\", \"foreground\", \"low_memory\" or \"context_lost\"");
}

void Automation::stepScreenshot(const Json& step) {
  if (!step["screenshot"].is_string()) throw ScriptError("'screenshot' needs a file name");
  // Without rendering this leaves a note and does not count as a failure, so a script with
  // screenshots can also run headless.
  if (!hooks_.screenshot || !hooks_.screenshot(outputPath(step["screenshot"].get<std::string>())))
    out_ << "step " << stepIndex_ << ": screenshot skipped (not rendering)\n";
}

void Automation::stepLog(const Json& step) {
  out_ << "step " << stepIndex_ << ": " << (step["log"].is_string() ? step["log"].get<std::string>() : jsonExcerpt(step["log"], 2000)) << std::endl;  // flushed: a watcher may wait for it
}

// Understands three forms: "path:Type" for a component on a given entity, a bare component type
// name, and an entity path. It returns an object or throws, so callers need no null check.
Object* Automation::resolveTarget(const std::string& target) {
  const size_t colon = target.find(':');
  if (colon != std::string::npos) {
    const std::string path = target.substr(0, colon), type = target.substr(colon + 1);
    Entity* e = world_.find(path);
    if (!e) throw ScriptError("no entity at path '" + path + "'");
    Component* c = e->getComponent(type);
    if (!c) throw ScriptError("entity '" + path + "' has no component '" + type + "'");
    return c;
  }
  // A name without a slash is tried as a component type first. A registered type hides an entity
  // of the same name, and if no loaded scene holds such a component the lookup fails without
  // trying the entity.
  if (target.find('/') == std::string::npos) {
    if (const TypeInfo* t = TypeRegistry::get().find(target); t && t->isComponent) {
      // The first one in the loaded scenes: an active one if there is one.
      if (Component* c = world_.findComponent(*t, false)) return c;
      if (Component* c = world_.findComponent(*t, true)) return c;
      throw ScriptError("no component '" + target + "' in the loaded scenes");
    }
  }
  Entity* e = world_.find(target);
  if (!e) throw ScriptError("no entity or component type '" + target + "'");
  return e;
}

PointerTarget* Automation::pointerTargetOf(const std::string& target) {
  Object* o = resolveTarget(target);
  // A component named directly has to be a widget itself; its neighbours are not searched. For an
  // entity, the first component that can be pressed is taken.
  if (auto* pt = dynamic_cast<PointerTarget*>(o)) return pt;
  if (Entity* e = dynamic_cast<Entity*>(o))
    for (auto& c : e->components())
      if (auto* pt = dynamic_cast<PointerTarget*>(c.get())) return pt;
  throw ScriptError("'" + target + "' is not a widget that can be pressed");
}

// Takes one step along a value path: s is the part to follow from v, and whole is the full path,
// used for error messages. What s means depends on the kind of v: an index for a list, a field for
// a record, and a property, component or child for an object.
Value Automation::stepInto(const Value& v, const std::string& s, const std::string& whole) {
  size_t idx = 0;
  if (v.kind == Value::Kind::List) {
    if (!isIndex(s, idx)) throw ScriptError(whole + ": '" + s + "' is not an index into a list");
    if (idx >= v.list.size()) return Value::none();  // out of range reads as null, a failed expectation
    return v.list[idx];
  }
  if (v.kind == Value::Kind::Record) {
    if (!v.recordType) throw ScriptError(whole + ": unregistered record");
    const FieldInfo* f = v.recordType->findField(s);
    if (!f) throw ScriptError(whole + ": record " + v.recordType->name + " has no field '" + s + "'");
    return f->get(v.record);
  }
  if (v.kind != Value::Kind::Object) {
    // The none value passes through further steps, so a longer path over an empty reference reads
    // as none at its end.
    if (v.kind == Value::Kind::None) return Value::none();  // through a null reference
    throw ScriptError(whole + ": cannot step into a plain value with '" + s + "'");
  }
  // The component's own fields come first, so a field called "enabled" would hide the built-in
  // one. Whatever the component does not know is looked up on its entity, which makes "position"
  // work on a component too. The recursion goes one level deep, as the entity branch does not call
  // back.
  if (auto* c = dynamic_cast<Component*>(v.object)) {
    if (const FieldInfo* f = c->typeInfo().findField(s)) return f->get(c);
    if (s == "enabled") return Value::of(c->enabled());
    if (s == "entity") return Value::ofObject(c->entityPtr());
    return stepInto(Value::ofObject(c->entityPtr()), s, whole);
  }
  auto* e = dynamic_cast<Entity*>(v.object);
  if (!e) throw ScriptError(whole + ": not an entity or component");
  // Vectors become lists of three, so a path can go on with an index: "position.1" is the y value.
  auto vec = [](vec3 p) {
    Value r;
    r.kind = Value::Kind::List;
    for (int k = 0; k < 3; ++k) r.list.push_back(Value::of(p[k]));
    return r;
  };
  // The order from here on settles name clashes: built-in properties, child index, component type,
  // a component's field, then a child's name. A child called "tag", for instance, is not reached
  // by that name here.
  if (s == "name") return Value::of(e->name);
  if (s == "tag") return Value::of(e->tag);
  if (s == "active") return Value::of(e->activeSelf());
  if (s == "activeInHierarchy") return Value::of(e->activeInHierarchy());
  if (s == "position") return vec(e->position());
  if (s == "localPosition") return vec(e->localPosition());
  if (s == "euler") return vec(e->eulerAngles());
  if (s == "localEuler") return vec(e->localEulerAngles());
  if (s == "scale") return vec(e->localScale());
  if (s == "childCount") return Value::of(int32_t(e->childCount()));
  if (s == "parent") return Value::ofObject(e->parent());
  if (isIndex(s, idx)) return Value::ofObject(e->child(idx));
  if (Component* c = e->getComponent(s)) return Value::ofObject(c);
  // A widget property read on the entity: the first component that has it.
  for (auto& c : e->components())
    if (const FieldInfo* f = c->typeInfo().findField(s)) return f->get(c.get());
  if (Entity* child = e->find(s)) return Value::ofObject(child);
  throw ScriptError(whole + ": entity '" + e->path() + "' has no property, component or child '" + s + "'");
}

// A few first words stand for something other than an object. "store" is reserved with any number
// of parts; the others apply when the number of parts fits, and otherwise the first part is looked
// up as an object.
Value Automation::read(const std::string& path) {
  const auto parts = splitPath(path);
  if (parts[0] == "store") {
    if (parts.size() != 2) throw ScriptError(path + ": use store.KEY");
    return storeValue(store_, parts[1]);
  }
  if (parts[0] == "time" && parts.size() == 2) {
    const Time& t = world_.time();
    if (parts[1] == "scale") return Value::of(t.timeScale);
    if (parts[1] == "frame") return Value::of(int64_t(t.frameCount));
    if (parts[1] == "game") return Value::of(t.gameTimeExact);
    throw ScriptError(path + ": time has scale, frame and game");
  }
  if (parts[0] == "scene" && parts.size() == 2 && parts[1] == "name") return Value::of(world_.activeScene().name);
  if (parts[0] == "audio" && parts.size() == 2 && parts[1] == "paused") {
    const AudioSystem* a = AudioSystem::of(world_);
    // A world without an audio system reads as not paused.
    return Value::of(a && a->paused());
  }
  if (parts[0] == "input" && parts.size() == 2 && parts[1] == "focused") return Value::of(Input::hasFocus());
  if (parts[0] == "count" && parts.size() == 3 && parts[1] == "tag")
    return Value::of(int32_t(world_.findAllWithTag(parts[2]).size()));
  // Each step's result is the start of the next. With an entity first, "X.position.1" finds the
  // entity, then the list of three, then y.
  Value v = Value::ofObject(resolveTarget(parts[0]));
  for (size_t i = 1; i < parts.size(); ++i) v = stepInto(v, parts[i], path);
  return v;
}

// Sets `name` on an object of type `t`; false when the type has no such field or setter.
bool Automation::setField(const TypeInfo& t, void* obj, const std::string& name, const Json& value,
                          const std::string& path, LoadContext& ctx) {
  // A setter operation of the same name writes the way code does (notifications fire).
  if (const OpInfo* op = t.findOp(name, 1)) {
    // The JSON value is passed as the single argument. A load error from it is not caught here, so
    // it reaches run() without the path in front.
    world_.runAsStep([&] { op->call(obj, {value}, &ctx); });
    return true;
  }
  if (const FieldInfo* f = t.findField(name)) {
    // A field without a loader can be read but not set.
    if (!f->load) throw ScriptError(path + ": read-only");
    try {
      f->load(obj, value, ctx);
    } catch (const LoadError& e) {
      throw ScriptError(path + ": " + e.what());
    }
    return true;
  }
  return false;
}

// The entity's own properties; false when `name` is none of them.
bool Automation::setEntityProperty(Entity& e, const std::string& name, const Json& value, const std::string& path,
                                   LoadContext& ctx) {
  // Called just in the branches that need a vector, so other properties may take values of other
  // kinds.
  auto v3 = [&] {
    vec3 p;
    try {
      Codec<vec3>::load(p, value, ctx);
    } catch (const LoadError& err) {
      throw ScriptError(path + ": " + err.what());
    }
    return p;
  };
  if (name == "active") {
    if (!value.is_boolean()) throw ScriptError(path + ": needs true or false");
    e.setActive(value.get<bool>());
  } else if (name == "position") {
    e.setPosition(v3());
  } else if (name == "localPosition") {
    e.setLocalPosition(v3());
  } else if (name == "euler") {
    e.setEulerAngles(v3());
  } else if (name == "name" && value.is_string()) {
    e.name = value.get<std::string>();
  } else if (name == "tag" && value.is_string()) {
    e.tag = value.get<std::string>();
  } else {
    // A "name" or "tag" whose value is not a text ends here as well, and write() then goes on to
    // the components' fields. Properties that can be read but not set this way, such as "scale"
    // and "childCount", take the same route.
    return false;
  }
  return true;
}

void Automation::write(const std::string& path, const Json& value) {
  auto parts = splitPath(path);
  if (parts[0] == "store" && parts.size() == 2) {
    // Wraps the value as a "store" step, so it passes the same size and range checks as one
    // written in the script.
    runStep(Json{{"store", Json{{parts[1], value}}}});
    return;
  }
  if (parts[0] == "time" && parts.size() == 2 && parts[1] == "scale") {
    if (!value.is_number()) throw ScriptError(path + ": needs a number");
    world_.setTimeScale(value.get<float>());
    return;
  }
  if (parts.size() < 2) throw ScriptError(path + ": name a property to set");
  // The last part is the property to set, and the parts before it lead to its owner.
  const std::string last = parts.back();
  parts.pop_back();
  Value owner = Value::ofObject(resolveTarget(parts[0]));
  std::string sofar = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) owner = stepInto(owner, parts[i], path);
  // A single number of a vector cannot be set: for "X.position.1" the owner would be the list, so
  // a script sets the whole position.
  if (owner.kind != Value::Kind::Object && owner.kind != Value::Kind::Record) throw ScriptError(path + ": cannot set a property there");
  PathContext ctx(world_);
  if (owner.kind == Value::Kind::Record) {
    if (!setField(*owner.recordType, owner.record, last, value, path, ctx)) throw ScriptError(path + ": no such field");
    return;
  }
  if (auto* c = dynamic_cast<Component*>(owner.object)) {
    // Follows the same order as reading: the component's own setters and fields, then "enabled",
    // then its entity.
    if (setField(c->typeInfo(), c, last, value, path, ctx)) return;
    if (last == "enabled" && value.is_boolean()) {
      c->setEnabled(value.get<bool>());
      return;
    }
    // From here the entity is the owner, and the code below treats it as if the path had named it.
    owner = Value::ofObject(c->entityPtr());
  }
  auto* e = dynamic_cast<Entity*>(owner.object);
  if (!e) throw ScriptError(path + ": cannot set a property there");
  if (setEntityProperty(*e, last, value, path, ctx)) return;
  // The first component that accepts the name gets the value, and later ones with the same field
  // are left alone.
  for (auto& c : e->components())
    if (setField(c->typeInfo(), c.get(), last, value, path, ctx)) return;
  throw ScriptError(path + ": entity '" + e->path() + "' has no property '" + last + "'");
}

Value Automation::call(const std::string& c, const std::vector<Json>& args) {
  const size_t dot = c.rfind('.');
  const std::string target = c.substr(0, dot), opName = c.substr(dot + 1);
  Object* o = nullptr;
  {
    // TARGET may itself be a value path ("GameManager.Player_Vehicle:DoublePowerHit" is not one).
    o = resolveTarget(target);
  }
  PathContext ctx(world_);
  // The empty optional means that this component has no such operation for the given number of
  // arguments. That keeps it apart from an operation that ran and returned the none value.
  auto tryOn = [&](Component* comp) -> std::optional<Value> {
    if (const OpInfo* op = comp->typeInfo().findOp(opName, int(args.size()))) {
      try {
        Value result;
        // The result comes out through the captured variable, as the step body itself returns
        // nothing.
        world_.runAsStep([&] { result = op->call(comp, args, &ctx); });
        return result;
      } catch (const LoadError& e) {
        throw ScriptError(c + ": " + e.what());
      }
    }
    return std::nullopt;
  };
  // A component named in the target is the sole candidate. For an entity, its components are asked
  // in order and the first with a fitting operation runs.
  if (auto* comp = dynamic_cast<Component*>(o)) {
    if (auto r = tryOn(comp)) return *r;
    throw ScriptError(c + ": " + comp->typeName() + " has no operation '" + opName + "' taking " + std::to_string(args.size()) + " argument(s)");
  }
  if (auto* e = dynamic_cast<Entity*>(o)) {
    for (auto& comp : e->components())
      if (auto r = tryOn(comp.get())) return *r;
    throw ScriptError(c + ": no component of '" + e->path() + "' has an operation '" + opName + "'");
  }
  throw ScriptError(c + ": nothing to call");
}

// Files a script writes go to the data folder unless it names a full path.
std::string Automation::outputPath(const std::string& file) const {
  const std::string dir = world_.writeDir();
  // Without a data folder the name is used as it is, so a relative one falls in the process's
  // working directory.
  if (dir.empty() || file.empty() || file.front() == '/') return file;
  return dir + "/" + file;
}

// Collects a snapshot of the scene name, the time, the stored values and the entities for the
// "dump" step, changing nothing itself.
Json Automation::dumpState() {
  Json d;
  d["scene"] = world_.activeScene().name;
  const Time& t = world_.time();
  d["time"] = {{"scale", t.timeScale}, {"game", t.gameTimeExact}, {"frame", t.frameCount}};
  Json st = Json::object();
  for (auto& [k, v] : store_.entries()) st[k] = storeJson(v);
  d["store"] = st;
  Json ents = Json::array();
  world_.forEachEntity([&](Entity& e) {
    Json je;
    je["path"] = e.path();
    je["name"] = e.name;
    je["tag"] = e.tag;
    // The entity's own flag: it can be true while an inactive parent keeps the entity inactive.
    // The position below is the one that paths read as "position", not "localPosition".
    je["active"] = e.activeSelf();
    const vec3 p = e.position();
    je["position"] = {p.x, p.y, p.z};
    Json comps = Json::array();
    // Component types are listed in the entity's order. If several components have a "text" field,
    // the first one's text is kept for the entity.
    for (auto& c : e.components()) {
      comps.push_back(c->typeName());
      if (const FieldInfo* f = c->typeInfo().findField("text"); f && !je.contains("text")) je["text"] = f->get(c.get()).toJson();
    }
    je["components"] = comps;
    ents.push_back(je);
  });
  d["entities"] = ents;
  return d;
}

}  // namespace iw
