// Controller bindings, queries, the factory singleton and the controller's
// header and frame blocks.
#include "libplayback/gamecontroller.h"

#include "playbacktest.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace playbacktest;

namespace
{
    // A scratch stream with known bytes in it, read from the start.
    FILE* StreamOf(const Bytes& bytes)
    {
        // Writes the bytes and then rewinds, so the controller reads from byte 0. The write is
        // skipped for an empty vector, whose data() may be null.
        FILE* pFile = std::tmpfile();
        if (!bytes.empty())
            std::fwrite(bytes.data(), bytes.size(), 1, pFile);
        std::rewind(pFile);
        return pFile;
    }

    Bytes ContentsOf(FILE* pFile)
    {
        // Flushes before rewinding so that the bytes the controller wrote can be read back from
        // the start.
        std::fflush(pFile);
        std::rewind(pFile);
        Bytes bytes;
        for (int c; (c = std::fgetc(pFile)) != EOF;)
            bytes.push_back(uint8_t(c));
        return bytes;
    }
}

TEST(GameControllerFactoryDeathTest, SecondFactoryAsserts)
{
    // Both factories are created in the death test's child process, so the leaked instance never
    // reaches the tests that follow.
    EXPECT_DEATH(
        {
            new GameControllerFactory;
            new GameControllerFactory;
        },
        "ms_pInstance==NULL");
}

TEST(GameControllerFactoryDeathTest, InstanceBeforeAFactoryAsserts)
{
    // gtest runs suites named *DeathTest first, so no factory exists yet.
    // GameControllerFactoryTest, which creates one, runs later.
    ASSERT_EQ(GameControllerFactory::ms_pInstance, nullptr);
    EXPECT_DEATH(GameControllerFactory::GetInstance(),
                 "ms_pInstance && \"NEED TO CREATE A CONTROLLER FACTORY OF SOME SORT!!\"");
}

TEST(GameControllerFactoryTest, BaseFactoryMakesOnlyReplayControllers)
{
    // Constructing the factory makes it the instance that GetInstance returns.
    new GameControllerFactory;
    GameControllerFactory* pFactory = GameControllerFactory::GetInstance();
    EXPECT_EQ(pFactory->CreateController(CONTROLLER_KEYBOARD), nullptr);
    EXPECT_EQ(pFactory->CreateController(1), nullptr);
    GameController* pController = pFactory->CreateController(CONTROLLER_REPLAY);
    EXPECT_NE(dynamic_cast<ReplayController*>(pController), nullptr);
    delete pController;

    GameControllerFactory::DestroyInstance();
    EXPECT_EQ(GameControllerFactory::ms_pInstance, nullptr);
    // A second destroy with no instance left must not fail.
    GameControllerFactory::DestroyInstance();
}

TEST(GameControllerTest, QueriesForUnboundIdsAreFalseOrZero)
{
    ReplayController controller;
    controller.AddPressAction(3, KEY_C);
    // Id 3 is bound only as a press action, so reading it as an axis gives 0. Id 9 is not bound at
    // all.
    EXPECT_EQ(controller.GetAxis(3), 0.0f);
    EXPECT_FALSE(controller.IsHeld(3));
    EXPECT_FALSE(controller.WasPressed(9));
}

TEST(GameControllerTest, DeletingTheCurrentControllerClearsIt)
{
    ReplayController* pOther = new ReplayController;
    GameController* pCurrent = new ReplayController;
    g_pController = pCurrent;

    // Deleting a controller that is not the current one leaves g_pController alone. Only deleting
    // the current controller clears it.
    delete pOther;
    EXPECT_EQ(g_pController, pCurrent);
    delete pCurrent;
    EXPECT_EQ(g_pController, nullptr);
}

TEST(GameControllerTest, ControllerWithoutActionsHasNoFrame)
{
    ReplayController controller;
    FILE* pFile = std::tmpfile();

    // With no actions the header counts as a failure, yet the four 32-bit words 1, 0, 0, 0 are
    // still written, as checked below.
    EXPECT_FALSE(controller.WriteHeader(pFile));
    EXPECT_EQ(controller.GetFrameSize(), 0);
    EXPECT_FALSE(controller.WriteFrame(pFile));
    EXPECT_FALSE(controller.ReadFrame(pFile));

    Bytes expected;
    for (int value : {1, 0, 0, 0})
        Add32(expected, value);
    EXPECT_EQ(ContentsOf(pFile), expected);
    std::fclose(pFile);
}

TEST(GameControllerTest, ReadHeaderTakesTheFileCountsOverLongerLists)
{
    ReplayController controller;
    for (int16_t i = 0; i < 5; ++i)
        controller.AddPressAction(i, KEY_A);
    controller.AddAxisAction(9, KEY_B);

    Bytes header;
    Add32(header, 1);
    // One press entry takes 8 bytes: a 16-bit id, a 16-bit key and a 32-bit state. Here that is id
    // 3, key C and state 1, followed by two zero counts.
    Add16(header, 3), Add16(header, KEY_C), Add32(header, 1);
    Add32(header, 0);
    Add32(header, 0);
    FILE* pFile = StreamOf(header);

    EXPECT_TRUE(controller.ReadHeader(pFile));
    EXPECT_TRUE(controller.GetReadError().empty());
    // The file's single press entry replaces the five presses and the axis that were bound. Its
    // one 32-bit state gives a frame size of 4.
    EXPECT_EQ(controller.GetFrameSize(), 4);
    EXPECT_TRUE(controller.WasPressed(3));
    EXPECT_FALSE(controller.WasPressed(0));
    EXPECT_EQ(controller.GetAxis(9), 0.0f);
    std::fclose(pFile);
}

TEST(GameControllerTest, DamagedHeaderKeepsTheBindings)
{
    ReplayController controller;
    controller.AddAxisAction(0, KEY_W, KEY_S);

    Bytes header;
    Add32(header, 2);
    Add16(header, 3), Add16(header, KEY_C), Add32(header, 1);
    FILE* pFile = StreamOf(header);

    EXPECT_FALSE(controller.ReadHeader(pFile));
    // Two press entries need 2 × 8 = 16 bytes, but only the 8 bytes of one entry follow the count.
    EXPECT_NE(controller.GetReadError().find("the press action count 2 needs 16 bytes but only 8 are left"),
              std::string::npos)
        << controller.GetReadError();
    // Nothing from the partial entry takes effect: id 3 is not pressed and the frame size reads 0.
    EXPECT_FALSE(controller.WasPressed(3));
    EXPECT_EQ(controller.GetFrameSize(), 0);
    std::fclose(pFile);
}

TEST(GameControllerTest, FrameCutShortLeavesTheActionsAsTheyWere)
{
    ReplayController controller;
    BindShellActions(&controller);
    FILE* pHeader = std::tmpfile();
    // Writes a header for the seven shell bindings into a scratch file, which is closed without
    // being read; only the write's success is checked.
    ASSERT_TRUE(controller.WriteHeader(pHeader));
    std::fclose(pHeader);

    Bytes frame;
    // A full frame holds the four press states and then the three axis floats, 28 bytes in all.
    for (int state : {1, 0, 1, 0})
        Add32(frame, state);
    for (float value : {1.0f, -1.0f, 1.0f})
        AddFloat(frame, value);
    FILE* pFile = StreamOf(frame);
    ASSERT_TRUE(controller.ReadFrame(pFile));
    const ActionState before = ActionState::Of(controller);
    std::fclose(pFile);

    Bytes shortFrame;
    // This frame stops after the first float, 20 of 28 bytes, so ReadFrame must fail without
    // applying the part it read.
    for (int state : {0, 1, 0, 1})
        Add32(shortFrame, state);
    AddFloat(shortFrame, -1.0f);
    pFile = StreamOf(shortFrame);
    EXPECT_FALSE(controller.ReadFrame(pFile));
    EXPECT_EQ(ActionState::Of(controller), before);
    // Axis 0 keeps the first float of the earlier full frame and press 3 keeps its first state.
    EXPECT_EQ(controller.GetAxis(0), 1.0f);
    EXPECT_TRUE(controller.WasPressed(3));
    std::fclose(pFile);
}
