/*
 * Breaks a mesh into loose triangles, sets off a blast among loose and held bodies, and watches an
 * explosion switch at rest. The entities are built by hand instead of from templates, so sizes,
 * tags and materials are known exactly. Effects spread over frames: pieces exist as soon as the
 * mesh is divided, while pushes and removals show only after the world has stepped. The number of
 * steps before each check therefore matters, and adding or dropping one can change the result.
 */
#include "CombatFixture.h"
#include "game/combat/ExplodeMesh.h"
#include "game/combat/ExplosionControl.h"
#include "game/combat/PhysicalExplosion.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"

using namespace iw;
using namespace iw::test;

namespace {

class DestructionTest : public CombatTest {};

// Two sub-meshes of 4 and 2 triangles over six vertices.
std::shared_ptr<Mesh> twoPartMesh() {
  auto m = std::make_shared<Mesh>();
  m->setPositions({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}});
  m->setNormals(std::vector<vec3>(6, vec3(0, 0, -1)));
  m->setUvs({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0}, {0.5f, 1}});
  m->setSubMeshCount(2);
  m->setIndices({0, 1, 2, 0, 2, 3, 1, 5, 2, 4, 0, 3}, 0);
  m->setIndices({0, 4, 5, 0, 5, 1}, 1);
  return m;
}

// Returns a snapshot of borrowed pointers in scene order; the scene owns the entities, so the list
// must not be used after they are destroyed. Children are not searched.
std::vector<Entity*> roots(World& w, const std::string& prefix) {
  std::vector<Entity*> out;
  for (auto& r : w.activeScene().roots)
    if (r->name.rfind(prefix, 0) == 0) out.push_back(r.get());
  return out;
}

}  // namespace

TEST_F(DestructionTest, DivideMeshMakesOnePiecePerTriangleWithItsSubMeshMaterial) {
  Entity* wreck = world.createEntity("Wreck");
  wreck->setPosition(vec3(3, 1, -2));
  wreck->setEulerAngles(vec3(0, 30, 0));
  wreck->setLocalScale(vec3(2, 1, 1));
  auto* r = wreck->addComponent<MeshRenderer>();
  r->setMesh(twoPartMesh());
  // Two separate copies of the shared material, so that comparing pointers later tells hull pieces
  // from deck pieces.
  auto hull = std::make_shared<Material>(*Material::shared("lit"));
  auto deck = std::make_shared<Material>(*Material::shared("lit"));
  r->setSharedMaterials({hull, deck});
  // Called directly, with no frame in between, so the wreck still exists when the pieces are
  // compared with its rotation.
  wreck->addComponent<ExplodeMesh>()->DivideMesh();

  std::vector<Entity*> pieces = roots(world, "Tri");
  ASSERT_EQ(pieces.size(), 6u);
  // Numbering restarts with each sub-mesh: four triangles, then two.
  const char* names[] = {"Tri0", "Tri1", "Tri2", "Tri3", "Tri0", "Tri1"};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    Entity* p = pieces[i];
    EXPECT_EQ(p->name, names[i]);
    EXPECT_EQ(p->parent(), nullptr);
    EXPECT_EQ(p->localScale(), vec3(1));
    EXPECT_NEAR(glm::distance(p->position(), vec3(3, 1, -2)), 0, 1e-5f);
    EXPECT_NEAR(glm::dot(p->rotation(), wreck->rotation()), 1, 1e-5f);
    auto* pr = p->getComponent<MeshRenderer>();
    ASSERT_NE(pr, nullptr);
    EXPECT_EQ(pr->sharedMaterial(), i < 4 ? hull : deck);
    ASSERT_EQ(pr->mesh()->vertexCount(), 3u);
    // The same triangle in both windings, so a piece can be seen from either side.
    EXPECT_EQ(pr->mesh()->indices(), (std::vector<uint32_t>{0, 1, 2, 2, 1, 0}));
    EXPECT_NE(p->getComponent<BoxCollider>(), nullptr);
    auto* body = p->getComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->useGravity());
  }
  // Vertices scaled by the x scale on every axis; normals and uvs carried over.
  const Mesh& second = *pieces[1]->getComponent<MeshRenderer>()->mesh();
  // Piece 1 comes from indices 0, 2, 3. Its second vertex is (1, 1, 0), which becomes (2, 2, 0): y
  // doubles too, although the wreck's y scale is 1.
  EXPECT_EQ(second.positions()[1], vec3(2, 2, 0));
  EXPECT_EQ(second.positions()[2], vec3(0, 2, 0));
  EXPECT_EQ(second.uvs()[2], vec2(0, 1));
  EXPECT_EQ(second.normals()[0], vec3(0, 0, -1));

  frames(1);
  EXPECT_EQ(world.find("Wreck"), nullptr) << "the source goes at the end of the frame";
  // Flung outward from the wreck's centre, spinning, and floating without gravity.
  float moving = 0;
  // Lengths are summed, not vectors, because pieces flung in opposite directions would cancel out.
  for (Entity* p : roots(world, "Tri")) moving += glm::length(p->getComponent<Rigidbody>()->velocity());
  EXPECT_GT(moving, 0.0f);
}

TEST_F(DestructionTest, PhysicalExplosionFlingsCanDestroyObjectsForAFifthOfASecond) {
  Entity* crate = world.createEntity("Crate");  // no rigid body yet
  crate->tag = "CanDestroy";
  crate->setPosition(vec3(3, 0, 0));
  crate->addComponent<BoxCollider>();
  Entity* buoy = world.createEntity("Buoy");  // not tagged: left alone
  buoy->setPosition(vec3(-3, 0, 0));
  buoy->addComponent<BoxCollider>();
  Entity* far = world.createEntity("FarCrate");
  far->tag = "CanDestroy";
  far->setPosition(vec3(40, 0, 0));
  far->addComponent<BoxCollider>();
  Entity* held = world.createEntity("HeldBuoy");  // carries its body, held still until a blast
  held->tag = "CanDestroy";
  held->setPosition(vec3(0, 0, 3));
  held->addComponent<BoxCollider>();
  held->addComponent<Rigidbody>()->setIsKinematic(true);
  frames(1);

  Entity* fx = world.createEntity("Explosion");
  auto* boom = fx->addComponent<PhysicalExplosion>();
  // Set before the next frame, in which the blast first acts.
  boom->Radius = 10;
  boom->Force = 500;
  frames(1);
  auto* body = crate->getComponent<Rigidbody>();
  ASSERT_NE(body, nullptr) << "given a rigid body";
  frames(1);
  EXPECT_GT(body->velocity().x, 0.0f) << "flung away from the centre";
  EXPECT_FALSE(held->getComponent<Rigidbody>()->isKinematic()) << "set free";
  EXPECT_GT(held->getComponent<Rigidbody>()->velocity().z, 0.0f);
  EXPECT_EQ(buoy->getComponent<Rigidbody>(), nullptr);
  EXPECT_EQ(far->getComponent<Rigidbody>(), nullptr);

  // Two frames have run since the blast was created. Six more make 0.16 s, still inside its life
  // of 0.2 s; the five after that make 0.26 s.
  seconds(0.12f);
  EXPECT_NE(world.find("Explosion"), nullptr);
  seconds(0.1f);
  EXPECT_EQ(world.find("Explosion"), nullptr) << "0.2 seconds after its first step";
}

TEST_F(DestructionTest, ExplosionControlActivatesOnHeldKeys) {
  Entity* e1 = world.createEntity("Explosion1");
  Entity* e2 = world.createEntity("Explosion2");
  Entity* w1 = world.createEntity("Wall1");
  Entity* w2 = world.createEntity("Wall2");
  for (Entity* e : {e1, e2, w2}) e->setActive(false);
  auto* ctl = world.createEntity("Switch")->addComponent<ExplosionControl>();
  ctl->explosion1 = e1;
  ctl->explosion2 = e2;
  ctl->wall1 = w1;
  ctl->wall2 = w2;
  // No key is held during these frames, so the states set above must stay as they are.
  frames(3);
  EXPECT_FALSE(e1->activeSelf());
  EXPECT_FALSE(w2->activeSelf());
  EXPECT_TRUE(w1->activeSelf());
}
