// The layer's part of a step allocates nothing once a scene is built and at rest (or rolling
// steadily). Counts operator new calls in this program while a flag is up.
#include <atomic>
#include <cstdlib>
#include <new>

#include "PhysicsFixture.h"
#include "platform/physics/HingeJoint.h"

namespace {
// Being atomic, the flag can be read by an operator new on another thread while the test sets it.
// It starts false before any code runs, so allocations made during start-up go uncounted.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

namespace {
void* Count(std::size_t n) {
  if (counting) ++allocations;
  // malloc(0) may return null, which the throwing forms would turn into bad_alloc, so a request
  // for no bytes asks for one.
  return std::malloc(n ? n : 1);
}
void* CountAligned(std::size_t n, std::align_val_t a) {
  if (counting) ++allocations;
  std::size_t al = static_cast<std::size_t>(a);
  // The size is rounded up to a multiple of the alignment, as aligned_alloc wants: 20 bytes at 16
  // become 35 / 16 * 16 = 32.
  return std::aligned_alloc(al, (n + al - 1) / al * al);
}
}  // namespace

// Every replaceable form, so that new and delete always pair up.
void* operator new(std::size_t n) {
  if (void* p = Count(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = Count(n)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Count(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Count(n); }
void* operator new(std::size_t n, std::align_val_t a) {
  if (void* p = CountAligned(n, a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
  if (void* p = CountAligned(n, a)) return p;
  throw std::bad_alloc();
}
// free releases memory from both malloc and aligned_alloc, so every delete form can share it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

using namespace zel;
using namespace zeltest;

namespace {

class AllocationTest : public PhysicsTest {};

TEST_F(AllocationTest, StepsOfABuiltSceneAllocateNothing) {
  Floor();
  for (int i = 0; i < 4; ++i) {
    RigidBody* frame = Box("Frame", {i * 3.0f, 0.6f, 0}, 160.0f, {0.3f, 0.4f, 1.4f});
    auto* rec = frame->node()->AddComponent<ContactRecorder>();
    // Room is made up front so that the recorder's own list need not grow during the counted
    // steps.
    rec->contacts.reserve(16);
    for (float z : {0.7f, -0.7f}) {
      RigidBody* w = Sphere("Wheel", {i * 3.0f, 0.3f, z}, 15.0f, 0.3f, frame->node());
      w->node()->AddComponent<HingeJoint>()->connectedBody = frame;
    }
  }
  Box("Crate", {0, 0.5f, 5}, 10.0f, {1, 1, 1});
  Steps(200);  // settled, contacts known, work lists grown
  counting = true;
  // FixedStep is called directly instead of through Steps, so only the world's step runs while the
  // flag is up.
  for (int i = 0; i < 50; ++i) world->FixedStep(engine, dt());
  // The flag goes down before the check, so nothing the test framework allocates is counted.
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
