// Static colliders are merged into a few Bullet objects per patch of ground: every hit and
// contact must still name the collider itself, also after others of its patch come and go.
#include <vector>

#include "PhysicsFixture.h"
#include "platform/physics/CapsuleCollider.h"

using namespace zel;
using namespace zeltest;

namespace {

class StaticGroupTest : public PhysicsTest {
 protected:
  // A row of eight posts 2 m apart along x, all in one patch, layers alternating 0 and 5.
  void SetUp() override {
    for (int i = 0; i < 8; ++i) {
      Node* n = engine.CreateNode("Post" + std::to_string(i));
      n->layer = i % 2 ? 5 : 0;
      n->SetPosition({static_cast<float>(i) * 2.0f, 1.0f, 0.0f});
      if (i == 3) {
        auto* c = n->AddComponent<CapsuleCollider>();
        c->radius = 0.4f;
        c->height = 2.0f;
        posts.push_back(c);
      } else {
        auto* c = n->AddComponent<BoxCollider>();
        c->size = {0.8f, 2.0f, 0.8f};
        posts.push_back(c);
      }
    }
  }
  // The collider a ray straight down onto post i names (null: nothing hit).
  Collider* Down(int i, uint32_t mask = ~0u) {
    RaycastHit hit;
    if (!world->Raycast({static_cast<float>(i) * 2.0f, 5.0f, 0.0f}, {0, -1, 0}, hit, 10.0f, mask)) return nullptr;
    return hit.collider;
  }
  std::vector<Collider*> posts;
};

TEST_F(StaticGroupTest, RaysNameEachPostAfterOthersLeaveAndReturn) {
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Down(i), posts[i]) << "post " << i;
  // Switching off a post moves the last one into its place inside the merged object; the moved
  // one must still be the one that leaves next.
  posts[0]->SetEnabled(false);
  Steps(1);
  posts[7]->SetEnabled(false);
  posts[5]->node()->SetActive(false);
  Steps(1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Down(i), i == 0 || i == 5 || i == 7 ? nullptr : posts[i]) << "post " << i;
  posts[0]->SetEnabled(true);
  posts[7]->SetEnabled(true);
  posts[5]->node()->SetActive(true);
  Steps(1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Down(i), posts[i]) << "post " << i << " back";
  // Layers still filter per post inside one merged object.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Down(i, 1u << 5), i % 2 ? posts[i] : nullptr) << "post " << i;
}

TEST_F(StaticGroupTest, ContactsNameThePostLandedOn) {
  posts[1]->SetEnabled(false);  // an index freed before the ball lands
  Steps(1);
  RigidBody* ball = Sphere("Ball", {12.0f, 3.0f, 0.0f}, 1.0f, 0.3f);  // above post 6
  auto* rec = ball->node()->AddComponent<ContactRecorder>();
  auto* postRec = posts[6]->node()->AddComponent<ContactRecorder>();
  Steps(60);
  ASSERT_FALSE(rec->contacts.empty());
  EXPECT_EQ(rec->contacts[0].other, posts[6]);
  EXPECT_EQ(rec->contacts[0].otherBody, nullptr);
  ASSERT_FALSE(postRec->contacts.empty()) << "the post's own behaviours are told";
  EXPECT_EQ(postRec->contacts[0].self, posts[6]);
  EXPECT_NEAR(ball->position().y, 2.0f + 0.3f, 0.05f) << "rests on the post's top";
  // Layers between a body and one post of a merged object still hold.
  world->SetLayerCollision(0, 0, false);
  RigidBody* other = Sphere("Other", {8.0f, 3.0f, 0.0f}, 1.0f, 0.3f);  // above post 4 (layer 0)
  Steps(60);
  EXPECT_LT(other->position().y, 1.0f) << "falls through a post its layer does not touch";
}

}  // namespace
