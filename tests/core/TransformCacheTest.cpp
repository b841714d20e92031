#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/core/Entity.h"
#include "platform/core/World.h"
#include "TestComponents.h"

using namespace iw;

namespace {

class TransformCache : public ::testing::Test {
 protected:
  World world{std::string(IW_TEST_DIR) + "/fixtures/assets"};
};
using FindAllWithTag = TransformCache;

void expectNear(vec3 a, vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

// The world matrix is cached: every change on the way to the root must show through, whether it
// comes after a query or between two queries of a deeper descendant.
TEST_F(TransformCache, FollowsChangesAnywhereUpTheChain) {
  Entity* a = world.createEntity("A");
  Entity* b = world.createEntity("B", a);
  Entity* c = world.createEntity("C", b);
  c->setLocalPosition({0, 0, 1});
  expectNear(c->position(), {0, 0, 1});

  a->setPosition({5, 0, 0});
  expectNear(c->position(), {5, 0, 1});
  b->setLocalEulerAngles({0, 90, 0});
  expectNear(c->position(), {6, 0, 0});
  expectNear(c->forward(), {1, 0, 0});
  a->setLocalEulerAngles({0, 90, 0});  // the world rotation is cached too
  expectNear(c->forward(), {0, 0, -1});
  a->setLocalEulerAngles({0, 0, 0});
  expectNear(c->forward(), {1, 0, 0});
  a->setLocalScale({2, 2, 2});
  expectNear(c->position(), {7, 0, 0});

  // Re-parenting without keeping the pose: C now hangs off a fresh root at the origin.
  Entity* d = world.createEntity("D");
  c->setParent(d, false);
  expectNear(c->position(), {0, 0, 1});
  d->setPosition({0, 3, 0});
  expectNear(c->position(), {0, 3, 1});
  expectNear(vec3(c->localToWorld()[3]), {0, 3, 1});
}

TEST_F(TransformCache, InstantiatedUnderAParentSitsInItsFrame) {
  Entity* proto = world.createEntity("Proto");
  world.createEntity("Child", proto)->setLocalPosition({1, 0, 0});
  expectNear(proto->find("Child")->position(), {1, 0, 0});
  Entity* holder = world.createEntity("Holder");
  holder->setPosition({0, 10, 0});
  Entity* copy = world.instantiate(*proto, vec3(0, 10, 0), quat(1, 0, 0, 0), holder);
  expectNear(copy->find("Child")->position(), {1, 10, 0});
  holder->setPosition({0, 20, 0});
  expectNear(copy->find("Child")->position(), {1, 20, 0});
}

TEST_F(FindAllWithTag, IntoABufferMatchesTheReturningForm) {
  Entity* a = world.createEntity("A");
  a->tag = "Enemy";
  Entity* hidden = world.createEntity("Hidden");
  Entity* under = world.createEntity("Under", hidden);
  under->tag = "Enemy";
  hidden->setActive(false);
  Entity* b = world.createEntity("B", a);
  b->tag = "Enemy";
  Entity* other = world.createEntity("Other");
  other->tag = "Friend";
  Entity* c = world.createEntity("C");
  c->tag = "Enemy";

  std::vector<Entity*> out{other};  // stale contents are dropped
  world.findAllWithTag("Enemy", out);
  EXPECT_EQ(out, world.findAllWithTag("Enemy"));
  EXPECT_EQ(out, (std::vector<Entity*>{a, b, c}));

  hidden->setActive(true);
  world.findAllWithTag("Enemy", out);
  EXPECT_EQ(out, world.findAllWithTag("Enemy"));
  EXPECT_EQ(out.size(), 4u);
}

// Tag look-ups are kept between changes: every kind of change must show in the next answer, in
// tree order, the same as a fresh walk of the whole tree.
TEST_F(FindAllWithTag, FollowsEveryChangeOfTheTreeAndOfTags) {
  auto walked = [&] {
    std::vector<Entity*> all;
    world.forEachEntity([&](Entity& e) {
      if (e.tag == "Enemy" && e.activeInHierarchy()) all.push_back(&e);
    });
    return all;
  };
  Entity* a = world.createEntity("A");
  Entity* b = world.createEntity("B");
  Entity* parked = world.createEntity("Parked");
  parked->setActive(false);
  Entity* proto = world.createEntity("Proto", parked);
  proto->tag = "Enemy";
  Entity* later = nullptr;
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"tag set", [&] { a->tag = "Enemy"; }},
      {"tag set from a string", [&] { b->tag = std::string("Enemy"); }},
      {"tag changed away", [&] { a->tag = "Friend"; }},
      {"tag copied", [&] { a->tag = b->tag; }},
      {"child created", [&] { world.createEntity("Kid", b)->tag = "Enemy"; }},
      {"reordered", [&] { b->setSiblingIndex(0); }},
      {"deactivated", [&] { b->setActive(false); }},
      {"reactivated", [&] { b->setActive(true); }},
      {"moved under an inactive parent", [&] { a->setParent(parked); }},
      {"moved back", [&] { a->setParent(nullptr); }},
      {"instantiated", [&] { later = world.instantiate(*proto, vec3(0), quat(1, 0, 0, 0)); }},
      {"kept across loads", [&] { world.keepAcrossLoads(later); }},
      {"destroyed at once", [&] { world.destroyImmediate(a); }},
      {"destroyed at the end of a frame", [&] {
         world.destroy(b);
         world.step(0.02f);
       }},
      {"scene loaded", [&] {
         test::registerTestTypes();
         world.loadSceneNow("Fixture");
       }},
  };
  for (auto& [what, change] : changes) {
    world.findAllWithTag("Enemy");  // keep an answer from before the change
    change();
    SCOPED_TRACE(what);
    EXPECT_EQ(world.findAllWithTag("Enemy"), walked());
    const auto all = walked();
    EXPECT_EQ(world.findWithTag("Enemy"), all.empty() ? nullptr : all.front());
  }
}

// Component look-ups remember, per component type, where the asked-for type sits in it: an
// interface as a second base sits at an offset, and the answer must stay right for every type.
struct Speaks {
  virtual ~Speaks() = default;
  virtual int word() const = 0;
};
class Quiet : public Component {};
class Talker : public Component, public Speaks {
 public:
  int word() const override { return 1; }
};
class LoudTalker : public Talker {
 public:
  int word() const override { return 2; }
};

TEST(ComponentLookup, FindsBasesAndInterfacesOfEveryTypeEveryTime) {
  World world{std::string(IW_TEST_DIR) + "/fixtures/assets"};
  Entity* plain = world.createEntity("Plain");
  plain->addComponent<Quiet>();
  Entity* talks = world.createEntity("Talks");
  talks->addComponent<Quiet>();
  auto* t = talks->addComponent<Talker>();
  Entity* loud = world.createEntity("Loud");
  auto* l = loud->addComponent<LoudTalker>();
  for (int round = 0; round < 3; ++round) {  // the first look-up fills the table, later ones read it
    EXPECT_EQ(plain->getComponent<Speaks>(), nullptr);
    EXPECT_EQ(plain->getComponent<Talker>(), nullptr);
    EXPECT_EQ(talks->getComponent<Speaks>(), static_cast<Speaks*>(t));
    EXPECT_EQ(talks->getComponent<Speaks>()->word(), 1);
    EXPECT_EQ(talks->getComponent<Talker>(), t);
    EXPECT_EQ(loud->getComponent<Talker>(), l);
    EXPECT_EQ(loud->getComponent<Speaks>(), static_cast<Speaks*>(l));
    EXPECT_EQ(loud->getComponent<Speaks>()->word(), 2);
    EXPECT_EQ(loud->getComponent<Quiet>(), nullptr);
    EXPECT_EQ(loud->getComponent<Component>(), l);
    EXPECT_EQ(loud->getComponents<Speaks>().size(), 1u);
  }
}

}  // namespace
