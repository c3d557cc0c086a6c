// PointerRegistry: live instances listed once each, in ascending address
// order, from construction to destruction.
#include "libutil/libutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <vector>

namespace
{
    // Passes itself as a Tracked*, so the registry lists the address of the whole object, which
    // the tests compare against.
    struct Tracked : public PointerRegistry<Tracked>
    {
        Tracked() : PointerRegistry<Tracked>(this) {}
        int m_nValue = 0;
    };

    // A second instantiation of the template, which keeps its own static list separate from
    // Tracked's.
    struct Other : public PointerRegistry<Other>
    {
        Other() : PointerRegistry<Other>(this) {}
    };

    // The virtual destructor lets a delete through a FirstBase* reach the registry's destructor.
    // The payload gives the first base a size, so the second base sits at a nonzero offset.
    struct FirstBase
    {
        virtual ~FirstBase() {}
        double m_fPayload = 1.0;
    };

    // Registry as the second base: its subobject lies at an offset from the
    // whole object, which is what the registry lists.
    struct SecondBased : public FirstBase, public PointerRegistry<SecondBased>
    {
        SecondBased() : PointerRegistry<SecondBased>(this) {}
    };

    // Three slots at known, ascending addresses, so a test can build the
    // objects in an order unrelated to where they lie.
    struct Slots
    {
        // Each row is aligned for a Tracked. Rows lie one after another, so slot 0 is below slot
        // 1, and slot 1 is below slot 2.
        alignas(Tracked) unsigned char m_aBytes[3][sizeof(Tracked)];

        // Placement new, so the caller must call the destructor by hand rather than delete.
        Tracked* Make(int slot) { return new (m_aBytes[slot]) Tracked; }
        Tracked* At(int slot) { return reinterpret_cast<Tracked*>(m_aBytes[slot]); }
    };

    class PointerRegistryTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            // The lists are static and shared by every test. An object left alive by one test
            // fails the next test here.
            ASSERT_EQ(Tracked::Count(), 0u);
            ASSERT_EQ(Other::Count(), 0u);
        }
    };
}

TEST_F(PointerRegistryTest, ListsObjectsInAddressOrderWhateverTheOrderOfMaking)
{
    for (const std::vector<int>& order : {std::vector<int>{2, 0, 1}, {1, 2, 0}, {0, 1, 2}})
    {
        Slots slots;
        for (int slot : order)
            slots.Make(slot);

        // Whatever the order of making, the list always matches slot order.
        EXPECT_EQ(Tracked::ms_Pointers, (std::vector<Tracked*>{slots.At(0), slots.At(1), slots.At(2)}));
        for (int slot = 0; slot < 3; ++slot)
            slots.At(slot)->~Tracked();
        EXPECT_EQ(Tracked::Count(), 0u);
    }
}

TEST_F(PointerRegistryTest, RemovingTheMiddleKeepsTheOthersInOrder)
{
    Slots slots;
    slots.Make(1);
    slots.Make(2);
    slots.Make(0);

    // Runs the destructor by hand because the object was made by placement new.
    slots.At(1)->~Tracked();

    EXPECT_EQ(Tracked::ms_Pointers, (std::vector<Tracked*>{slots.At(0), slots.At(2)}));
    slots.At(0)->~Tracked();
    slots.At(2)->~Tracked();
}

TEST_F(PointerRegistryTest, DeletingTheFirstEntryRepeatedlyDrainsTheRegistry)
{
    for (int i = 0; i < 5; ++i)
        new Tracked;

    // Each round takes the lowest-addressed entry, frees it and checks that it is gone, so the
    // count falls from 5 to 1.
    for (size_t expected = 5; expected > 0; --expected)
    {
        ASSERT_EQ(Tracked::Count(), expected);
        Tracked* pFirst = Tracked::ms_Pointers.front();
        delete pFirst;
        EXPECT_EQ(std::find(Tracked::Begin(), Tracked::End(), pFirst), Tracked::End());
    }
    EXPECT_EQ(Tracked::Count(), 0u);
}

TEST_F(PointerRegistryTest, EachInstantiationKeepsItsOwnList)
{
    // This object outlives the inner block, so only the Other list drains when the block ends.
    Tracked tracked;
    {
        Other first;
        Other second;
        EXPECT_EQ(Tracked::Count(), 1u);
        EXPECT_EQ(Other::Count(), 2u);
        EXPECT_EQ(Tracked::ms_Pointers.front(), &tracked);
    }
    EXPECT_EQ(Tracked::Count(), 1u);
    EXPECT_EQ(Other::Count(), 0u);
}

TEST_F(PointerRegistryTest, RegistryAsSecondBaseListsTheWholeObjectAndRemovesIt)
{
    SecondBased* pObject = new SecondBased;
    PointerRegistry<SecondBased>* pRegistryPart = pObject;
    // Without a real offset, the test could not tell the whole object from the registry part.
    ASSERT_NE(static_cast<void*>(pRegistryPart), static_cast<void*>(pObject));

    ASSERT_EQ(SecondBased::Count(), 1u);
    EXPECT_EQ(SecondBased::ms_Pointers.front(), pObject);

    FirstBase* pAsFirst = pObject;
    // Reaches the registry's destructor only through FirstBase's virtual destructor.
    delete pAsFirst;
    EXPECT_EQ(SecondBased::Count(), 0u);
}

TEST_F(PointerRegistryTest, ObjectIsListedWhileItsOwnConstructorAndDestructorRun)
{
    struct Watcher : public PointerRegistry<Watcher>
    {
        // The registry's base constructor has already run, so the object is listed here.
        Watcher() : PointerRegistry<Watcher>(this) { m_bListedInConstructor = Listed(); }
        // Writes through a pointer because the object's memory is gone once delete returns. The
        // pointer must be set before delete.
        ~Watcher() override { *m_pbListedInDestructor = Listed(); }
        bool Listed() const { return std::find(Begin(), End(), this) != End(); }
        bool m_bListedInConstructor = false;
        bool* m_pbListedInDestructor = nullptr;
    };

    bool bListedInDestructor = false;
    Watcher* pWatcher = new Watcher;
    pWatcher->m_pbListedInDestructor = &bListedInDestructor;
    EXPECT_TRUE(pWatcher->m_bListedInConstructor);
    delete pWatcher;
    EXPECT_TRUE(bListedInDestructor);
    EXPECT_EQ(Watcher::Count(), 0u);
}

TEST(PointerRegistryDeathTest, DestroyingAnUnlistedObjectAsserts)
{
    // clear() leaves the live object unlisted, so its destructor's assertion fires. The
    // parentheses are escaped for the regex.
    EXPECT_DEATH(
        {
            Tracked tracked;
            Tracked::ms_Pointers.clear();
        },
        "it != ms_Pointers.end\\(\\)");
}
