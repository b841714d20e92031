// Scene and template files: JSON entity trees read into stored (inert) trees that are cloned
// into the running scene. Every content fault is reported here, at load, with the file, the
// entity and the field.
#include <cmath>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace iw {

namespace {

// Builds stored entity trees from one JSON file in two passes. The first walks the entities depth
// first, creating each one with its components and queueing every component's JSON; the second
// fills the component fields, by which time all ids are known, so a field may refer to an entity
// further down the file. World::parseFile runs the steps in their required order: readEntity for
// each root, loadFields, then takeRoots. Until that last call the loader owns the trees, so an
// exception on the way frees them.
constexpr float kMaxCoordinate = 1e6f;

// The JSON pointer refers into the parsed document and is not a copy, so that document must stay
// alive and unmodified until loadFields has run. The text is the ready-made start of an error
// message: file, entity path and component type.
struct PendingComponent {
  Component* component;
  const Json* json;
  std::string where;
};

class FileLoader : public LoadContext {
 public:
  FileLoader(World& w, std::string file) : world_(w), file_(std::move(file)) {}

  // Tries the key as an id first and as a path second, whichever form the reference was written
  // in. For "Base/Gun/Tip" the root "Base" is looked up and "Gun/Tip" is then searched for beneath
  // it.
  Entity* resolveEntity(const Json& ref) override {
    std::string key;
    if (ref.is_string()) key = ref.get<std::string>();
    else if (ref.is_object() && ref.contains("id") && ref["id"].is_string()) key = ref["id"].get<std::string>();
    else if (ref.is_object() && ref.contains("path") && ref["path"].is_string()) key = ref["path"].get<std::string>();
    else throw LoadError("expected an entity reference (an id or a path), found " + jsonTypeName(ref) + " " + jsonExcerpt(ref));
    if (auto it = ids_.find(key); it != ids_.end()) return it->second;
    // A path from one of the file's roots, for entities that came from a template.
    const size_t slash = key.find('/');
    const std::string first = key.substr(0, slash);
    for (Entity* r : roots_)
      if (r->name == first) {
        // Without a slash, substr(0, npos) yielded the whole key, so a bare root name refers to
        // the root itself.
        if (slash == std::string::npos) return r;
        // Roots may share a name, so a miss here goes on to the next root instead of failing at
        // once.
        if (Entity* e = r->find(key.substr(slash + 1))) return e;
      }
    throw LoadError("dangling reference '" + key + "': no entity with that id or path in this file");
  }

  std::shared_ptr<Template> resolveTemplate(const std::string& name) override {
    try {
      return world_.loadTemplate(name);
    } catch (const LoadError& e) {
      throw LoadError("template '" + name + "' could not be loaded: " + e.what());
    }
  }

  // id, tag, active and the local transform; errors name the property, the caller the entity.
  void readProperties(const Json& j, Entity& e) {
    if (j.contains("id")) {
      if (!j["id"].is_string()) throw LoadError("'id' must be text");
      const std::string id = j["id"].get<std::string>();
      // emplace leaves an existing entry alone and reports false, which is how a second use of an
      // id within the file is noticed.
      if (!ids_.emplace(id, &e).second) throw LoadError("duplicate id '" + id + "'");
    }
    if (j.contains("tag")) {
      if (!j["tag"].is_string()) throw LoadError("'tag' must be text");
      e.tag = j["tag"].get<std::string>();
    }
    if (j.contains("active")) {
      if (!j["active"].is_boolean()) throw LoadError("'active' must be true or false");
      e.setActive(j["active"].get<bool>());
    }
    // The vector codec takes a context it doesn't use for plain numbers; this one satisfies the
    // signature and refuses any lookup.
    NoRefs none;
    if (j.contains("position")) {
      // The limit applies to each axis separately and is inclusive: 1000000 loads, 1000001 is
      // refused.
      vec3 p;
      Codec<vec3>::load(p, j["position"], none);
      // Far beyond any level; further out single-precision physics and cameras turn to NaN.
      for (int k = 0; k < 3; ++k)
        if (std::fabs(p[k]) > kMaxCoordinate)
          throw LoadError("'position' " + jsonExcerpt(j["position"]) + " is further out than " +
                          std::to_string(int(kMaxCoordinate)));
      e.setLocalPosition(p);
    }
    if (j.contains("euler")) {
      vec3 r;
      Codec<vec3>::load(r, j["euler"], none);
      e.setLocalRotation(quatFromEuler(r));
    }
    if (j.contains("scale")) {
      vec3 s;
      Codec<vec3>::load(s, j["scale"], none);
      // Zero is accepted on any axis; only values below it are refused.
      if (s.x < 0 || s.y < 0 || s.z < 0) throw LoadError("'scale' " + jsonExcerpt(j["scale"]) + " is negative");
      e.setLocalScale(s);
    }
  }

  // Components are added now; their fields are read once every entity of the file exists.
  void readComponents(const Json& j, Entity& e, const std::string& at) {
    if (j.contains("components")) {
      if (!j["components"].is_array()) throw LoadError(at + ": 'components' must be a list");
      for (auto& cj : j["components"]) {
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
          throw LoadError(at + ": each component needs a \"type\"");
        const std::string type = cj["type"].get<std::string>();
        const TypeInfo* info = TypeRegistry::get().find(type);
        // The registry also holds plain record types, which must not be attached to an entity.
        if (!info || !info->isComponent) throw LoadError(at + ": unknown component '" + type + "'");
        Component* c = e.addComponent(*info);
        if (cj.contains("enabled")) {
          if (!cj["enabled"].is_boolean()) throw LoadError(at + ": component '" + type + "': 'enabled' must be true or false");
          c->setEnabled(cj["enabled"].get<bool>());
        }
        pending_.push_back({c, &cj, at + ": component '" + type + "'"});
      }
    }
  }

  // Creates the entity, or clones a template, and then applies the file's own properties,
  // components and children on top. A parent is thus in place before its children are read.
  Entity* readEntity(const Json& j, Entity* parent, const std::string& parentPath) {
    if (!j.is_object()) throw LoadError(file_ + ": " + where(parentPath) + "an entity must be an object, found " + jsonTypeName(j));
    std::string name = "Entity";
    if (j.contains("name")) {
      if (!j["name"].is_string()) throw LoadError(file_ + ": " + where(parentPath) + "entity name must be text");
      name = j["name"].get<std::string>();
    }
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    const std::string at = file_ + ": entity '" + path + "'";

    Entity* e = nullptr;
    if (j.contains("template")) {
      if (!j["template"].is_string()) throw LoadError(at + ": 'template' must be a template name");
      auto t = resolveTemplateAt(j["template"].get<std::string>(), at);
      // parseFile fills the roots as its last step, so an empty list means this template's own
      // file is still being read. A field that merely names the template is fine, since it keeps
      // the pointer without cloning.
      if (t->roots.empty()) throw LoadError(at + ": template '" + t->name + "' is still loading (a template cannot contain itself)");
      CloneMap map;
      e = world_.cloneInert(*t->roots.front(), parent, map);
      if (!j.contains("name")) name = e->name;
    } else {
      e = world_.createInert(name, parent);
    }
    // Ownership of a root is taken before anything below can throw. Entities with a parent are not
    // recorded here.
    if (!parent) {
      owned_.emplace_back(e);
      roots_.push_back(e);
    }
    e->name = name;

    // A misspelt key such as "postion" is reported rather than silently ignored.
    static const char* known[] = {"id", "name", "tag", "active", "position", "euler", "scale", "template", "components", "children"};
    for (auto& [k, v] : j.items()) {
      bool ok = false;
      for (const char* n : known) ok = ok || k == n;
      if (!ok) throw LoadError(at + ": unknown entity property '" + k + "'");
    }
    try {
      readProperties(j, *e);
    } catch (const LoadError& err) {
      throw LoadError(at + ": " + err.what());
    }
    // Outside the try block because these messages already begin with the file and entity.
    readComponents(j, *e, at);
    if (j.contains("children")) {
      if (!j["children"].is_array()) throw LoadError(at + ": 'children' must be a list");
      for (auto& ch : j["children"]) readEntity(ch, e, path);
    }
    return e;
  }

  // Runs the checks in a second loop, after every queued component has its fields, because a check
  // may depend on what another component loaded.
  void loadFields() {
    for (auto& p : pending_) {
      const TypeInfo& info = p.component->typeInfo();
      for (auto& [k, v] : p.json->items()) {
        // readComponents has already used these two keys.
        if (k == "type" || k == "enabled") continue;
        const FieldInfo* f = info.findField(k);
        // Static and computed fields are registered without a loader, so a file that tries to set
        // one gets the same error as for an unknown name.
        if (!f || f->isStatic || !f->load) throw LoadError(p.where + ": unknown field '" + k + "'");
        try {
          f->load(p.component, v, *this);
        } catch (const LoadError& e) {
          throw LoadError(p.where + ": field '" + k + "': " + e.what());
        } catch (const Json::exception& e) {
          // Converted to LoadError because that is the type parseFile catches to undo its early
          // registration.
          throw LoadError(p.where + ": field '" + k + "': " + e.what());
        }
      }
    }
    for (auto& p : pending_) {
      const TypeInfo& info = p.component->typeInfo();
      for (auto& [k, v] : p.json->items()) {
        const FieldInfo* f = info.findField(k);
        // Looping over the JSON keys means that a field the file leaves out is not checked.
        if (!f || !f->check) continue;
        try {
          f->check(p.component);
        } catch (const LoadError& e) {
          throw LoadError(p.where + ": field '" + k + "': " + e.what());
        }
      }
    }
  }

  // Hands over ownership, so it must come after loadFields, which still works on these trees.
  std::vector<std::unique_ptr<Entity>> takeRoots() { return std::move(owned_); }

 private:
  struct NoRefs : LoadContext {
    Entity* resolveEntity(const Json&) override { throw LoadError("no references here"); }
    std::shared_ptr<Template> resolveTemplate(const std::string&) override { throw LoadError("no templates here"); }
  };
  std::string where(const std::string& parentPath) const {
    return parentPath.empty() ? std::string() : "under '" + parentPath + "': ";
  }
  // Adds the entity to the message itself, unlike resolveTemplate, whose errors get their location
  // from loadFields.
  std::shared_ptr<Template> resolveTemplateAt(const std::string& name, const std::string& at) {
    try {
      return world_.loadTemplate(name);
    } catch (const LoadError& e) {
      throw LoadError(at + ": template '" + name + "' could not be loaded: " + e.what());
    }
  }

  World& world_;
  std::string file_;
  // Filled from this file only; ids inside a template's file belong to that file's loader, so its
  // entities are reached by path.
  std::unordered_map<std::string, Entity*> ids_;
  std::vector<Entity*> roots_;
  std::vector<std::unique_ptr<Entity>> owned_;
  std::vector<PendingComponent> pending_;
};

}  // namespace

std::shared_ptr<Template> World::parseFile(const std::string& file, const std::string& name, bool isScene) {
  auto t = std::make_shared<Template>();
  t->name = name;
  t->file = file;
  if (!isScene) templates_[name] = t;  // early, so templates may refer to themselves
  try {
    // Declared before the loader and kept to the end of the block, since the queued components
    // point into it.
    const Json j = readJsonFile(file);
    FileLoader loader(*this, file);
    if (!j.is_object()) throw LoadError(file + ": expected an object at the top");
    if (isScene) {
      if (!j.contains("entities") || !j["entities"].is_array()) throw LoadError(file + ": a scene needs an \"entities\" list");
      // An empty list is valid and gives a scene without roots.
      for (auto& ej : j["entities"]) loader.readEntity(ej, nullptr, "");
    } else {
      if (!j.contains("entity")) throw LoadError(file + ": a template needs one \"entity\"");
      loader.readEntity(j["entity"], nullptr, "");
    }
    loader.loadFields();
    t->roots = loader.takeRoots();
  } catch (const LoadError&) {
    // Removes the early entry, so a failed load doesn't leave an empty template registered under
    // this name.
    if (!isScene) templates_.erase(name);
    throw;
  }
  return t;
}

}  // namespace iw
