// Numbered node names against the plain rule: the lowest free number from 1
// up, checked against node names only, after any mix of creations under
// chosen names and deletions, and after the registry is cleared.
#include <gtest/gtest.h>

#include <random>

#include "scriptfixture.h"

using NodeNamesTest = ScriptTest;

namespace
{
    // The rule, searching from 1 every time.
    std::string LiteralUniqueName(const std::string& requested)
    {
        if (!FindNodeTypeByName(requested) && !FindNodeByName(requested))
            return requested;
        for (int idx = 1; idx <= 9999; ++idx)
        {
            const std::string candidate = requested + std::to_string(idx);
            if (!FindNodeByName(candidate))
                return candidate;
        }
        return "(none)";
    }

    std::string Quoted(const std::string& name) { return "'" + name + "'"; }
}

TEST_F(NodeNamesTest, SameNamesAsTheRuleThroughCreationsAndDeletions)
{
    // Requested names that are each other's numbered forms (x, x1, x11,
    // x110), type names, names with leading zeros and the empty name.
    const std::vector<std::string> requests = {"x",      "x1",   "x11", "x110", "x01", "x0", "Ball", "Ball1",
                                               "Ball12", "Lamp", "",    "1",    "12",  "y",  "y9"};
    std::mt19937 random(21);
    std::uniform_int_distribution<size_t> pick(0, requests.size() - 1);
    std::uniform_int_distribution<int> action(0, 99);
    for (int step = 0; step < 4000; ++step)
    {
        const int what = action(random);
        if (what < 55)
        {
            const std::string requested = requests[pick(random)];
            const std::string expected = LiteralUniqueName(requested);
            const bool asType = requested == "Ball" && what % 2 == 0;
            const std::string call = asType ? "CreateNode(Ball)" : "CreateNode(Lamp, " + Quoted(requested) + ")";
            ASSERT_EQ(Eval(call), expected) << "step " << step << ": " << call;
        }
        else if (what < 60)
        {
            // Asking without creating must not move the search on.
            std::string name = requests[pick(random)];
            const std::string expected = LiteralUniqueName(name);
            ASSERT_TRUE(MakeUniqueNodeName(name));
            ASSERT_EQ(name, expected) << "step " << step;
        }
        else if (!g_NodesByName.empty())
        {
            std::uniform_int_distribution<size_t> which(0, g_NodesByName.size() - 1);
            std::map<std::string, Node*>::iterator it = g_NodesByName.begin();
            std::advance(it, std::ptrdiff_t(which(random)));
            ASSERT_EQ(Run("DeleteNode(" + Quoted(it->first) + ")"), "") << "step " << step;
        }
    }
}

TEST_F(NodeNamesTest, TenThousandNodesOfOneName)
{
    // rock, then rock1 ... rock9999, then no name is left; freed numbers
    // come back lowest first.
    ASSERT_EQ(Run("for i = 0, 9999 do last = CreateNode(Lamp, 'rock') end"), "");
    EXPECT_EQ(Eval("last"), "rock9999");
    EXPECT_EQ(g_NodesByName.size(), 10000u);
    EXPECT_EQ(Eval("CreateNode(Lamp, 'rock')"), "error: [ERROR] Node::Create No free node name left for rock");
    ASSERT_EQ(Run("DeleteNode('rock5000', 'rock17', 'rock9999')"), "");
    EXPECT_EQ(Eval("CreateNode(Lamp, 'rock'), CreateNode(Lamp, 'rock'), CreateNode(Lamp, 'rock')"),
              "rock17,rock5000,rock9999");
}

TEST_F(NodeNamesTest, ClearingTheRegistryFreesEveryNumber)
{
    ASSERT_EQ(Run("for i = 0, 5 do CreateNode(Lamp, 'rock') end"), "");
    DestroyAllNodes();
    ASSERT_TRUE(RegisterNodeType(L, "Crate", []() -> Node* { return new LampNode(); }));
    EXPECT_EQ(Eval("CreateNode(Crate, 'rock'), CreateNode(Crate, 'rock'), CreateNode(Crate)"), "rock,rock1,Crate1");
}
