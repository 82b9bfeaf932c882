/*
 * Exercises two singleton bases: one that refuses types others could construct, and one whose
 * instance can be dropped and made again. The sample types differ in which constructors are
 * public, and constructor counters show how many objects were really made.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "game/core/singleton.hpp"

namespace wumble {
namespace {

// Atomic because the constructor may run on any of the threads that ask for the instance.
std::atomic<int> sealedConstructions{0};

// The constructor is private and the base is a friend, so only the base can build the object. This
// is the shape the constructor check accepts.
class Sealed : public TSingleton<Sealed> {
    friend class TSingleton<Sealed>;
    Sealed() { ++sealedConstructions; }

  public:
    int value = 7;
};

class PublicCtor : public TSingleton<PublicCtor> {
  public:
    PublicCtor() = default;
};

// Its default constructor is private, but the public copy constructor alone is enough for the type
// to be refused.
class PublicCopy : public TSingleton<PublicCopy> {
    friend class TSingleton<PublicCopy>;
    PublicCopy() = default;

  public:
    PublicCopy(const PublicCopy&) : TSingleton<PublicCopy>() {}
};

TEST(TSingletonTest, OneInstanceAcrossThreads) {
    std::vector<std::thread> threads;
    // Sized before the threads start, so the vector does not reallocate and each thread writes
    // only its own slot. The slots are read after every join.
    std::vector<Sealed*> seen(8, nullptr);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = &Sealed::Instance(); });
    }
    for (auto& t : threads) {
        t.join();
    }
    for (auto* p : seen) {
        EXPECT_EQ(p, &Sealed::Instance());
    }
    EXPECT_EQ(sealedConstructions.load(), 1);
    Sealed::Instance().value = 9;
    EXPECT_EQ(Sealed::Instance().value, 9);
}

TEST(TSingletonTest, AccessibleConstructorFailsFirstAccessNamingTheType) {
    struct Case {
        const char* what;
        // Lambdas without captures convert to plain function pointers, which lets one table hold
        // accesses to different types.
        void (*access)();
        const char* message;
    };
    const Case cases[] = {
        {"public default constructor", [] { (void)PublicCtor::Instance(); },
         "PublicCtor has at least one accesible ctor making it impossible to enforce singleton "
         "behaviour"},
        {"public copy constructor", [] { (void)PublicCopy::Instance(); },
         "PublicCopy has at least one accesible ctor making it impossible to enforce singleton "
         "behaviour"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.access();
            // Reached only when the access did not throw. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << "no error";
        } catch (const SingletonError& e) {
            // The text is compared character by character, so its exact spelling is part of what
            // callers get.
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    static_assert(!HasAccessibleConstructor<Sealed>);
}

class Dropped : public Singleton<Dropped> {
    friend class Singleton<Dropped>;
    Dropped() { ++constructions; }

  public:
    static inline int constructions = 0;
    int value = 0;
};

TEST(SingletonTest, CreateDestroyAndRecreate) {
    EXPECT_FALSE(Dropped::HasInstance());
    Dropped::CreateInstance();
    Dropped::CreateInstance();  // no-op when it exists
    EXPECT_EQ(Dropped::constructions, 1);
    Dropped::Instance().value = 5;
    EXPECT_TRUE(Dropped::HasInstance());
    Dropped::DestroyInstance();
    EXPECT_FALSE(Dropped::HasInstance());
    // Instance creates the object when none exists, so the 5 set earlier is gone and the
    // constructor count rises to 2.
    EXPECT_EQ(Dropped::Instance().value, 0);  // a new object
    EXPECT_EQ(Dropped::constructions, 2);
    Dropped::DestroyInstance();
}

}  // namespace
}  // namespace wumble
