/*
 * Exercises reference counting through the pool, the factory and RefPtr, using a live-instance
 * counter to see when objects are really destroyed. The counter is static and shared by the tests,
 * so each has to bring it back to 0.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

namespace {

struct Counted : engine::Ref {
    static int alive;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
    bool init() { return true; }
};
int Counted::alive = 0;

struct Failing : engine::Ref {
    bool init() { return false; }
};

TEST(Ref, AutoreleasedObjectLivesUntilTheDrainUnlessRetained)
{
    auto* pool = engine::AutoreleasePool::getInstance();
    // Empties the pool of anything left earlier, so the next drain concerns only the two objects
    // below.
    pool->drain();
    Counted* kept = engine::createAutoreleased<Counted>();
    Counted* dropped = engine::createAutoreleased<Counted>();
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(dropped, nullptr);
    // Gives the object a reference besides the pool's, which leaves a count of 1 after the drain.
    kept->retain();
    EXPECT_EQ(Counted::alive, 2);
    pool->drain();
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(Counted::alive, 0);
}

TEST(Ref, FactoryReturnsNothingWhenInitFails)
{
    EXPECT_EQ(engine::createAutoreleased<Failing>(), nullptr);
}

TEST(RefPtr, HoldsOneReferenceAcrossCopiesAndMoves)
{
    auto* raw = new Counted();
    {
        engine::RefPtr<Counted> a(raw);
        raw->release(); // a now owns the only reference
        EXPECT_EQ(raw->getReferenceCount(), 1u);
        engine::RefPtr<Counted> b = a;
        EXPECT_EQ(raw->getReferenceCount(), 2u);
        // The move hands over b's reference, so the count stays at 2 and b becomes empty.
        engine::RefPtr<Counted> c = std::move(b);
        EXPECT_EQ(raw->getReferenceCount(), 2u);
        EXPECT_FALSE(b);
        c = c.get(); // self-assignment keeps the object
        EXPECT_EQ(raw->getReferenceCount(), 2u);
    }
    EXPECT_EQ(Counted::alive, 0);
}

} // namespace
