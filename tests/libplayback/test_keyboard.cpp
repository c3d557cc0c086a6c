// Keyboard input driven through the callbacks the factory hands to GLUT.
#include "libplayback/keyboard.h"

#include "glrecord.h"
#include "playbacktest.h"

#include <GL/glut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

using namespace playbacktest;

namespace
{
    // One row of the key table: the code and the two characters giving it.
    struct CharacterRow
    {
        // Code that both characters of the row must translate to, so a key goes down and up under
        // one code whatever the shift state.
        int m_nCode;
        unsigned char m_nPlain;
        unsigned char m_nShifted;
    };

    // Builds the expected character mapping. The loop gives a..z and A..Z the codes 4096..4121, so
    // w is row 22 and gets 4118, as KEY_W is checked below. The digits and symbols follow from
    // 4122.
    std::vector<CharacterRow> CharacterTable()
    {
        std::vector<CharacterRow> rows;
        for (int i = 0; i < 26; ++i)
            rows.push_back({4096 + i, (unsigned char)('a' + i), (unsigned char)('A' + i)});
        const CharacterRow others[] = {
            {4122, '0', ')'}, {4123, '1', '!'}, {4124, '2', '"'}, {4125, '3', 163}, {4126, '4', '$'},
            {4127, '5', '%'}, {4128, '6', '^'}, {4129, '7', '&'}, {4130, '8', '*'}, {4131, '9', '('},
            {4136, ' ', ' '}, {4138, 26, 26},   {4153, 13, 13},   {4159, '-', '_'}, {4160, '=', '+'},
        };
        rows.insert(rows.end(), std::begin(others), std::end(others));
        return rows;
    }

    // Expected mapping from a GLUT special key number to a key code.
    struct SpecialRow
    {
        int m_nCode;
        int m_nGlutKey;
    };

    // Builds that mapping. The loop maps GLUT function keys 1..12 to 4139..4150, so GLUT_KEY_F5
    // (5) gives 4143 and F12 gives 4150, matching the checks below.
    std::vector<SpecialRow> SpecialTable()
    {
        std::vector<SpecialRow> rows = {
            {4132, 101}, {4133, 103}, {4134, 100}, {4135, 102}, {4154, 108},
            {4155, 106}, {4156, 107}, {4157, 104}, {4158, 105},
        };
        for (int i = 0; i < 12; ++i)
            rows.push_back({4139 + i, 1 + i});
        return rows;
    }

    class KeyboardTest : public testing::Test
    {
    protected:
        // Each test starts with no key down and the recorded GLUT callbacks reset. A new factory
        // hooks the four callbacks, as the first fixture test checks. The controller it makes gets
        // the shell's bindings.
        void SetUp() override
        {
            std::memset(g_bKeyDown, 0, sizeof g_bKeyDown);
            glrecord::Reset();
            // The factory is not kept here: GetInstance reaches it, and DestroyInstance in
            // TearDown ends it.
            new KeyboardControllerFactory;
            m_pController = static_cast<KeyboardController*>(
                GameControllerFactory::GetInstance()->CreateController(CONTROLLER_KEYBOARD));
            BindShellActions(m_pController);
        }

        void TearDown() override
        {
            // Destroying the factory also destroys the controllers it made, m_pController among
            // them, so the fixture never deletes it.
            GameControllerFactory::DestroyInstance();
            std::memset(g_bKeyDown, 0, sizeof g_bKeyDown);
        }

        // The shell's frame: it reads the actions, then the factory clears presses.
        void EndFrame() { GameControllerFactory::GetInstance()->Update(); }

        KeyboardController* m_pController = nullptr;
    };
}

TEST(KeyTranslationTest, EveryCharacterOfTheTableAndNothingElse)
{
    std::set<int> mapped;
    for (const CharacterRow& row : CharacterTable())
    {
        // A row's plain and shifted characters must give the same code.
        EXPECT_EQ(TranslateKey(row.m_nPlain), row.m_nCode) << "character " << int(row.m_nPlain);
        EXPECT_EQ(TranslateKey(row.m_nShifted), row.m_nCode) << "character " << int(row.m_nShifted);
        mapped.insert(row.m_nPlain);
        mapped.insert(row.m_nShifted);
    }
    // Every other byte value from 0 to 255 must translate to 0, so the table is the whole mapping.
    for (int c = 0; c < 256; ++c)
    {
        if (!mapped.count(c))
        {
            EXPECT_EQ(TranslateKey((unsigned char)c), 0) << "character " << c;
        }
    }
    // The unrecognised-key test below depends on '#' being outside the table.
    EXPECT_EQ(TranslateKey('#'), 0);
}

TEST(KeyTranslationTest, EverySpecialKeyOfTheTableAndNothingElse)
{
    std::set<int> mapped;
    for (const SpecialRow& row : SpecialTable())
    {
        EXPECT_EQ(TranslateSpecialKey(row.m_nGlutKey), row.m_nCode) << "special " << row.m_nGlutKey;
        mapped.insert(row.m_nGlutKey);
    }
    EXPECT_EQ(TranslateSpecialKey(GLUT_KEY_F5), 4143);
    // The range -2..399 includes negative numbers and numbers well past the table; all of them
    // must give 0.
    for (int k = -2; k < 400; ++k)
    {
        if (!mapped.count(k))
        {
            EXPECT_EQ(TranslateSpecialKey(k), 0) << "special " << k;
        }
    }
}

// Other tests index g_bKeyDown by the low byte of these constants, and the playback tests write
// these numbers into files.
TEST(KeyTranslationTest, NamedCodesMatchTheTable)
{
    EXPECT_EQ(KEY_A, 4096);
    EXPECT_EQ(KEY_W, 4118);
    EXPECT_EQ(KEY_Z, 4121);
    EXPECT_EQ(KEY_9, 4131);
    EXPECT_EQ(KEY_F12, 4150);
    EXPECT_EQ(KEY_EQUALS, 4160);
}

TEST_F(KeyboardTest, FactoryHooksTheFourCallbacksAndUnhooksThemWhenDestroyed)
{
    EXPECT_NE(glrecord::g_pfnKeyboard, nullptr);
    EXPECT_NE(glrecord::g_pfnKeyboardUp, nullptr);
    EXPECT_NE(glrecord::g_pfnSpecial, nullptr);
    EXPECT_NE(glrecord::g_pfnSpecialUp, nullptr);

    // Destroying the factory must unhook all four callbacks, empty the keyboard controller list
    // and leave no playback object registered.
    GameControllerFactory::DestroyInstance();

    EXPECT_EQ(glrecord::g_pfnKeyboard, nullptr);
    EXPECT_EQ(glrecord::g_pfnKeyboardUp, nullptr);
    EXPECT_EQ(glrecord::g_pfnSpecial, nullptr);
    EXPECT_EQ(glrecord::g_pfnSpecialUp, nullptr);
    EXPECT_TRUE(g_KeyboardControllers.empty());
    EXPECT_EQ(PlaybackBase::Count(), 0u);
    // A new factory, so that TearDown has one to destroy as in every other test.
    new KeyboardControllerFactory;
}

TEST_F(KeyboardTest, UnrecognisedKeysPrintALineOnEachEventAndChangeNothing)
{
    // '#' (35 in ASCII) and special key 109 are in neither table. Each of the four events prints
    // its own line, and no key-down entry is set.
    testing::internal::CaptureStdout();
    KeyDown('#');
    KeyUp('#');
    glrecord::g_pfnSpecial(109, 0, 0);
    glrecord::g_pfnSpecialUp(109, 0, 0);
    const std::string output = testing::internal::GetCapturedStdout();

    EXPECT_EQ(output, "Unrecognised key code 35\nUnrecognised key code 35\n"
                      "Unrecognised special key code 109\nUnrecognised special key code 109\n");
    EXPECT_EQ(std::count(std::begin(g_bKeyDown), std::end(g_bKeyDown), true), 0);
}

TEST_F(KeyboardTest, LowerAndUpperCaseAreTheSameKey)
{
    KeyDown('w');
    // KEY_W & 0xFF is 4118 & 255 = 22, W's entry in the key-down table. Axis 0 goes to 1 with W.
    EXPECT_TRUE(g_bKeyDown[KEY_W & 0xFF]);
    EXPECT_EQ(m_pController->GetAxis(0), 1.0f);

    // 'W' translates to the same 4118 as 'w', so releasing with shift clears the entry that was
    // set without it.
    KeyUp('W');
    EXPECT_FALSE(g_bKeyDown[KEY_W & 0xFF]);
    EXPECT_EQ(m_pController->GetAxis(0), 0.0f);
}

TEST_F(KeyboardTest, AxisWithBothKeys)
{
    // Axis 0 has W as its positive key and S as its negative key. Both held cancel to 0, and
    // releasing W leaves S alone at -1.
    KeyDown('w');
    EXPECT_EQ(m_pController->GetAxis(0), 1.0f);
    KeyDown('s');
    EXPECT_EQ(m_pController->GetAxis(0), 0.0f);
    KeyUp('w');
    EXPECT_EQ(m_pController->GetAxis(0), -1.0f);
    KeyUp('s');
    EXPECT_EQ(m_pController->GetAxis(0), 0.0f);
}

// A one-key axis has negative key 0, whose low byte is also A's entry in the
// key-down table: holding A must not cancel it.
TEST_F(KeyboardTest, OneKeyAxisFollowsOnlyItsKey)
{
    // X alone drives axis 7 up to 1; its unused negative key is 0.
    m_pController->AddAxisAction(7, KEY_X);

    // A sets entry 0 of the key-down table (4096 & 255 = 0), yet axis 7 must stay at 0.
    KeyDown('a');
    EXPECT_EQ(m_pController->GetAxis(7), 0.0f);
    KeyDown('x');
    // With A still held, the axis reads 1 rather than being cancelled.
    EXPECT_EQ(m_pController->GetAxis(7), 1.0f);
    KeyDown('z');
    KeyUp('a');
    EXPECT_EQ(m_pController->GetAxis(7), 1.0f);
    KeyUp('x');
    EXPECT_EQ(m_pController->GetAxis(7), 0.0f);
}

TEST_F(KeyboardTest, PressReportedOnceInTheFrameAfterIt)
{
    // Action 3 is the shell's press on C. A press and release inside one frame still counts until
    // EndFrame clears it.
    KeyDown('c');
    KeyUp('c');
    EXPECT_TRUE(m_pController->WasPressed(3));
    EndFrame();
    EXPECT_FALSE(m_pController->WasPressed(3));

    // A repeated down event fires again in the next frame.
    KeyDown('c');
    // Both downs land in the same frame and give a single press, which is gone after EndFrame.
    KeyDown('c');
    EXPECT_TRUE(m_pController->WasPressed(3));
    EndFrame();
    EXPECT_FALSE(m_pController->WasPressed(3));
}

TEST_F(KeyboardTest, HoldFollowsTheKeyAndSpecialKeysDispatch)
{
    // UP and F5 reach the controller only through the special callbacks, translated by
    // TranslateSpecialKey.
    m_pController->AddHoldAction(8, KEY_UP);
    m_pController->AddPressAction(9, KEY_F5);

    glrecord::g_pfnSpecial(GLUT_KEY_UP, 0, 0);
    glrecord::g_pfnSpecial(GLUT_KEY_F5, 0, 0);
    // The frame end clears the F5 press but not the UP hold, which lasts until the key goes up.
    EndFrame();
    EXPECT_TRUE(m_pController->IsHeld(8));
    EXPECT_FALSE(m_pController->WasPressed(9));

    glrecord::g_pfnSpecialUp(GLUT_KEY_UP, 0, 0);
    glrecord::g_pfnSpecialUp(GLUT_KEY_F5, 0, 0);
    // Releasing UP drops the hold at once, without waiting for a frame end.
    EXPECT_FALSE(m_pController->IsHeld(8));
}

TEST_F(KeyboardTest, DuplicateIdsAnswerFromTheFirstActionButAllAreUpdated)
{
    // A second keyboard controller, on the stack, whose two press actions share id 1.
    KeyboardController other;
    other.AddPressAction(1, KEY_C);
    other.AddPressAction(1, KEY_R);

    KeyDown('r');
    // R sets the second action, but WasPressed(1) answers from the first, which is bound to C. It
    // reads false until C goes down.
    EXPECT_FALSE(other.WasPressed(1));
    KeyDown('c');
    EXPECT_TRUE(other.WasPressed(1));
    // Action 4 of the shell bindings is the press on R.
    EXPECT_TRUE(m_pController->WasPressed(4)) << "every live keyboard controller hears the key";
}

TEST_F(KeyboardTest, FactoryMakesControllersByKind)
{
    GameControllerFactory* pFactory = GameControllerFactory::GetInstance();
    EXPECT_EQ(pFactory->CreateController(1), nullptr);
    EXPECT_EQ(pFactory->CreateController(2), nullptr);
    EXPECT_EQ(pFactory->CreateController(7), nullptr);

    // A replay controller is made, but the keyboard list still holds only the controller from
    // SetUp.
    GameController* pReplay = pFactory->CreateController(CONTROLLER_REPLAY);
    ASSERT_NE(dynamic_cast<ReplayController*>(pReplay), nullptr);
    EXPECT_EQ(g_KeyboardControllers.size(), 1u);
    delete pReplay;
}

TEST_F(KeyboardTest, DeletedControllerLeavesTheListAndKeysStillTrackTheTable)
{
    // Deleting a keyboard controller takes it out of the list.
    delete m_pController;
    EXPECT_TRUE(g_KeyboardControllers.empty());

    // The callback still updates the key-down table when no controller is left: KEY_L & 0xFF is
    // 11.
    KeyDown('l');
    EXPECT_TRUE(g_bKeyDown[KEY_L & 0xFF]);
}

TEST_F(KeyboardTest, DestroyingTheFactoryDeletesItsControllersAndClearsTheCurrentOne)
{
    // A second keyboard controller becomes the current one, as the shell's g_pController.
    GameController* pSecond = GameControllerFactory::GetInstance()->CreateController(CONTROLLER_KEYBOARD);
    g_pController = pSecond;
    EXPECT_EQ(g_KeyboardControllers.size(), 2u);

    // Destroying the factory deletes both controllers, empties both lists and nulls g_pController,
    // so no pointer to a deleted controller is left.
    GameControllerFactory::DestroyInstance();

    EXPECT_TRUE(g_KeyboardControllers.empty());
    EXPECT_EQ(PlaybackBase::Count(), 0u);
    EXPECT_EQ(g_pController, nullptr);
    // A new factory for TearDown.
    new KeyboardControllerFactory;
}
