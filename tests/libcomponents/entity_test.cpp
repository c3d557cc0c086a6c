// Entity methods from scripts: answers, result counts, and the count and
// not-found messages, with the binder left idle after every call.
#include <gtest/gtest.h>

#include "libcomponents/entity.h"
#include "scriptfixture.h"

using EntityTest = ScriptTest;

TEST_F(EntityTest, AnswersOfABallNode)
{
    // Run returns an empty string on success, so a setup failure shows its error text here and
    // stops the test.
    ASSERT_EQ(Run("CreateNode(Ball, 'b')"), "");
    struct Case
    {
        const char* call;
        const char* results;
    } cases[] = {
        {"IGameEntity.GetType('b')", "16387"},
        {"IGameEntity.IsVisible('b')", "true"},
        {"IGameEntity.GetID('b')", "0"},
        {"type(IGameEntity.IsVisible('b')), type(IGameEntity.GetID('b'))", "boolean,number"},
    };
    for (const Case& c : cases)
    {
        // SCOPED_TRACE adds the script call to any failure reported inside this loop pass.
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Eval(c.call), c.results);
        // g_aArgs must be back to null after each call, which shows the binder was left idle.
        EXPECT_EQ(g_aArgs, nullptr);
    }
    // Writing m_nEntityId straight on the BallNode shows that GetID reads the field at call time
    // and passes a negative value through unchanged, giving "-12".
    static_cast<BallNode*>(FindNodeByName("b"))->m_nEntityId = -12;
    EXPECT_EQ(Eval("IGameEntity.GetID('b')"), "-12");
    // IsVisible follows the state that IRender.Disable changes on the same node, so it answers
    // false afterwards.
    ASSERT_EQ(Run("IRender.Disable('b')"), "");
    EXPECT_EQ(Eval("IGameEntity.IsVisible('b')"), "false");
}

TEST_F(EntityTest, WrongCountPrintsBothLinesAndTheNextCallWorks)
{
    ASSERT_EQ(Run("CreateNode(Ball, 'b')"), "");
    for (const char* method : {"IsVisible", "GetID", "GetType"})
    {
        SCOPED_TRACE(method);
        testing::internal::CaptureStdout();
        // select('#', ...) counts what the call returned, so "0" means a call with too many
        // arguments, and one with none, each return nothing.
        EXPECT_EQ(Eval(std::string("select('#', IGameEntity.") + method + "('b', 'b'))"), "0");
        EXPECT_EQ(Eval(std::string("select('#', IGameEntity.") + method + "())"), "0");
        std::string lines = std::string("[ERROR] Incorrect Number of arguments specified\n") +
                            "Incorrect number of arguments for IGameEntity::" + method + "\n";
        // Each wrong-count call prints the same two lines to stdout, so the two calls give that
        // pair twice, in call order.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), lines + lines);
        EXPECT_EQ(g_aArgs, nullptr);
        // A correct call right after the failed ones returns exactly one result, so the failures
        // left no state behind.
        EXPECT_EQ(Eval(std::string("select('#', IGameEntity.") + method + "('b'))"), "1");
    }
}

TEST_F(EntityTest, NodesWithoutAnEntityAndNonStringNamesAreNotFound)
{
    // The Lamp node exists but has no entity, and the Ball is created under the number 5.
    ASSERT_EQ(Run("CreateNode(Lamp, 'l') CreateNode(Ball, 5)"), "");
    struct Case
    {
        const char* argument;
        const char* line;
    } cases[] = {
        {"'l'", "Unable to find node l\n"},
        {"'nobody'", "Unable to find node nobody\n"},
        {"''", "Unable to find node \n"},
        // A number is captured as a number, so it names nothing.
        {"5", "Unable to find node (not a string)\n"},
        {"nil", "Unable to find node (not a string)\n"},
        {"{}", "Unable to find node (not a string)\n"},
        {"true", "Unable to find node (not a string)\n"},
    };
    for (const Case& c : cases)
    {
        for (const char* method : {"IsVisible", "GetID", "GetType"})
        {
            SCOPED_TRACE(std::string(method) + " " + c.argument);
            testing::internal::CaptureStderr();
            EXPECT_EQ(Eval(std::string("select('#', IGameEntity.") + method + "(" + c.argument + "))"), "0");
            // Not-found messages go to stderr, while the count messages above go to stdout.
            EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
            EXPECT_EQ(g_aArgs, nullptr);
            // Both binder globals are reset after a not-found call, with the count back at 0.
            EXPECT_EQ(g_nArgs, 0);
        }
    }
    // Nor is a string of digits: the binder captures it as a number.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Eval("select('#', IGameEntity.GetType('5'))"), "0");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to find node (not a string)\n");
}

TEST_F(EntityTest, FindEntity)
{
    ASSERT_EQ(Run("CreateNode(Ball, 'b') CreateNode(Lamp, 'l')"), "");
    // FindEntity returns the IGameEntity part of the BallNode, so the expected pointer is cast
    // through BallNode to get the same adjusted address.
    EXPECT_EQ(FindEntity("b"), static_cast<IGameEntity*>(static_cast<BallNode*>(FindNodeByName("b"))));
    EXPECT_EQ(FindEntity("l"), nullptr);
    EXPECT_EQ(FindEntity("nobody"), nullptr);
    // A Lamp node, an unknown name and a null name all give nullptr.
    EXPECT_EQ(FindEntity(nullptr), nullptr);
}
