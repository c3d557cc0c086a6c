// Node registry driven through scripts: type lookup, naming, deletion,
// listing, type queries and their error texts.
#include <gtest/gtest.h>

#include "scriptfixture.h"

using RegistryTest = ScriptTest;

TEST_F(RegistryTest, TypesAreNumberedInOrderAndSetAsGlobals)
{
    EXPECT_EQ(Eval("Ball, Lamp"), "1,2");
    ASSERT_EQ(g_NodeTypes.size(), 2u);
    EXPECT_EQ(FindNodeTypeById(2), FindNodeTypeByName("Lamp"));
    EXPECT_EQ(FindNodeTypeById(3), nullptr);
    EXPECT_EQ(FindNodeTypeByName("ball"), nullptr);
}

TEST_F(RegistryTest, CreateNodeFindsTheTypeByNumberOrName)
{
    struct Case
    {
        const char* call;
        const char* result;
    } cases[] = {
        {"CreateNode(1)", "Ball1"},
        {"CreateNode(Ball)", "Ball2"},
        {"CreateNode('Ball')", "Ball3"},
        {"CreateNode(1.9)", "Ball4"},
        {"CreateNode('2')", "Lamp1"},
        {"CreateNode(2.999, 'lit')", "lit"},
        {"CreateNode(Lamp, 'lit')", "lit1"},
        {"CreateNode(Lamp, 'Ball')", "Ball5"},
        {"CreateNode(Lamp, 42)", "42"},
        {"CreateNode(Lamp, {})", "Lamp2"},
        {"CreateNode(Lamp, nil)", "Lamp3"},
        {"CreateNode(3)", "error: [ERROR] Node::Create Unknown Node Type"},
        {"CreateNode(0)", "error: [ERROR] Node::Create Unknown Node Type"},
        {"CreateNode(-1)", "error: [ERROR] Node::Create Unknown Node Type"},
        {"CreateNode(2^40 + 1)", "error: [ERROR] Node::Create Unknown Node Type"},
        {"CreateNode(0/0)", "error: [ERROR] Node::Create Unknown Node Type"},
        {"CreateNode('ball')", "error: [ERROR] Node::Create Unknown Node Type"},
        {"CreateNode({})", "error: [ERROR] Node::Create Passed incorrect parameter"},
        {"CreateNode(nil, 'x')", "error: [ERROR] Node::Create Passed incorrect parameter"},
        {"CreateNode(true)", "error: [ERROR] Node::Create Passed incorrect parameter"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Eval(c.call), c.result);
    }
    // Ball5 is a Lamp even though its name says Ball, so the type comes from the first argument,
    // never from the name.
    EXPECT_EQ(Eval("NodeType('Ball4'), NodeType('Ball5'), NodeType('42')"), "1,2,2");
    // Failed creations leave the name map and the id map the same size.
    EXPECT_EQ(g_NodesByName.size(), g_NodesById.size());
}

// A wrong argument count is not a script error: CreateNode prints to standard output and returns
// no values, which select('#', ...) counts as 0.
TEST_F(RegistryTest, CreateNodeWithAWrongCountPrintsAndReturnsNothing)
{
    for (const char* call : {"CreateNode()", "CreateNode(1, 'a', 'b')"})
    {
        SCOPED_TRACE(call);
        testing::internal::CaptureStdout();
        EXPECT_EQ(Eval(std::string("select('#', ") + call + ")"), "0");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ERROR] Incorrect Number of args for CreateNode\n");
    }
    EXPECT_TRUE(g_NodesByName.empty());
}

// Names are reused after deletion but ids are not. The new Ball2 takes the next counter value, 4,
// while id 2 stays free.
TEST_F(RegistryTest, NamesAndIdsAfterDeletion)
{
    ASSERT_EQ(Eval("CreateNode(Ball), CreateNode(Ball), CreateNode(Ball)"), "Ball1,Ball2,Ball3");
    EXPECT_EQ(FindNodeByName("Ball2")->m_nId, 2);
    ASSERT_EQ(Run("DeleteNode('Ball2')"), "");
    EXPECT_EQ(FindNodeByName("Ball2"), nullptr);
    EXPECT_EQ(FindNodeById(2), nullptr);
    EXPECT_EQ(Eval("CreateNode(Ball), NodeExists('Ball2')"), "Ball2,true");
    EXPECT_EQ(FindNodeByName("Ball2")->m_nId, 4);
    EXPECT_EQ(FindNodeById(4), FindNodeByName("Ball2"));
    // A Lamp asking for 'rock' gets rock1 because the name is taken. 'Lamp' becomes Lamp1 even
    // though no node has that name.
    EXPECT_EQ(Eval("CreateNode(Ball, 'rock'), CreateNode(Lamp, 'rock'), CreateNode(Lamp, 'Lamp')"), "rock,rock1,Lamp1");
}

// Traces the accepted forms. Strings and numbers name nodes, so 7 deletes the node named "7". A
// table as first argument is read and any later arguments are dropped, so Lamp5 survives. Tables,
// functions and booleans inside the call are passed over silently. Only a name that matches no
// node prints the warning, so 'nope' gives the single line expected.
TEST_F(RegistryTest, DeleteNodeFormsAndTheWarning)
{
    ASSERT_EQ(Run("for i = 1, 6 do CreateNode(Lamp) end CreateNode(Ball, 7)"), "");
    testing::internal::CaptureStdout();
    ASSERT_EQ(Run("DeleteNode({'Lamp1', 'nope', 'Lamp3', {}, print})"), "");
    ASSERT_EQ(Run("DeleteNode('Lamp2', true, 7)"), "");
    ASSERT_EQ(Run("DeleteNode({'Lamp4'}, 'Lamp5')"), "");
    ASSERT_EQ(Run("DeleteNode()"), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[WARNING] Node could not be deleted because it was not found\n");
    EXPECT_EQ(Eval("join(ListNodes())"), "Lamp5,Lamp6");
    EXPECT_EQ(g_NodesById.size(), 2u);
}

// Names come out in byte order: 'B' (66), 'Z' (90) and '_' (95) sort before 'a' (97). Types can be
// chosen by number (1.5 truncates to Ball), by name, or through a table. The table's values under
// any key count, so x = 2 adds Lamp. Several selectors are joined. Unknown selectors match
// nothing. ListNodes(nil) lists nothing, while ListNodes() lists everything.
TEST_F(RegistryTest, ListNodesInByteOrderAndBySetOfTypes)
{
    ASSERT_EQ(Run("CreateNode(Ball, 'b') CreateNode(Lamp, 'a') CreateNode(Ball, 'B') CreateNode(Lamp, 'Z')"
                  "CreateNode(Ball, '_')"),
              "");
    struct Case
    {
        const char* call;
        const char* names;
    } cases[] = {
        {"ListNodes()", "B,Z,_,a,b"},
        {"ListNodes(2)", "Z,a"},
        {"ListNodes('Lamp')", "Z,a"},
        {"ListNodes({'Lamp'})", "Z,a"},
        {"ListNodes(1.5)", "B,_,b"},
        {"ListNodes(1, 'Lamp')", "B,Z,_,a,b"},
        {"ListNodes({Ball, x = 2})", "B,Z,_,a,b"},
        {"ListNodes(7, 'Rock', {})", ""},
        {"ListNodes(-1, 2^33, 0/0)", ""},
        {"ListNodes(nil)", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Eval(std::string("join(") + c.call + ")"), c.names);
    }
}

// NodeTypeName raises the same texts as NodeType, including its argument-count message. A number
// is taken as a node name (5 is the node "5"). NodeExists never raises: a missing argument or a
// table gives false.
TEST_F(RegistryTest, NodeTypeAndNodeTypeNameErrors)
{
    ASSERT_EQ(Run("CreateNode(Lamp, 5) CreateNode(Ball, 'b')"), "");
    struct Case
    {
        const char* call;
        const char* result;
    } cases[] = {
        {"NodeType('b')", "1"},
        {"NodeTypeName('b')", "Ball"},
        {"NodeType(5)", "2"},
        {"NodeTypeName(5)", "Lamp"},
        {"NodeType()", "error: [ERROR] Incorrect number of arguments for NodeType\n"},
        {"NodeTypeName('b', 'b')", "error: [ERROR] Incorrect number of arguments for NodeType\n"},
        {"NodeType({})", "error: [ERROR] NodeType Expects a string...."},
        {"NodeTypeName(nil)", "error: [ERROR] NodeType Expects a string...."},
        {"NodeType('c')", "error: [ERROR] Unknown Node\n"},
        {"NodeTypeName('c')", "error: [ERROR] Unknown Node\n"},
        {"NodeExists('b'), NodeExists(5), NodeExists('c'), NodeExists(), NodeExists({})",
         "true,true,false,false,false"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Eval(c.call), c.result);
    }
}

// NodeType returns the stored id as it is. NodeTypeName needs a registered type with that id and
// otherwise raises the same error as a missing node.
TEST_F(RegistryTest, NodeTypeNameOfANodeWhoseTypeIsGoneIsUnknown)
{
    ASSERT_EQ(Run("CreateNode(Lamp, 'l')"), "");
    FindNodeByName("l")->m_nTypeId = 77;
    EXPECT_EQ(Eval("NodeTypeName('l')"), "error: [ERROR] Unknown Node\n");
    EXPECT_EQ(Eval("NodeType('l')"), "77");
}

// Suffixes go up to 9999. Once n and n1 to n9999 are all taken, creation raises an error and adds
// nothing. Freeing one number lets the next request take exactly that number.
TEST_F(RegistryTest, AllNumberedNamesTakenIsAScriptError)
{
    // Fill n and n1 ... n9999 directly; creating them one by one is slow.
    for (int idx = 0; idx <= 9999; ++idx)
    {
        std::string name = idx == 0 ? "n" : "n" + std::to_string(idx);
        Node* node = new LampNode();
        node->m_nTypeId = 2;
        // The ids come from the shared counter, so nodes CreateNode adds later cannot reuse them.
        node->m_nId = ++g_nLastNodeId;
        g_NodesByName[name] = node;
        g_NodesById[node->m_nId] = node;
    }
    EXPECT_EQ(Eval("CreateNode(Lamp, 'n')"), "error: [ERROR] Node::Create No free node name left for n");
    EXPECT_EQ(g_NodesByName.size(), 10000u);
    ASSERT_EQ(Run("DeleteNode('n7654')"), "");
    EXPECT_EQ(Eval("CreateNode(Lamp, 'n')"), "n7654");
}

// The first free number is appended to the requested text unchanged. With x1 taken, 'x1' becomes
// x11, not x2. With x, x1 and x3 taken, 'x' becomes x2. The empty name is returned unchanged and
// still reported as success.
TEST_F(RegistryTest, MakeUniqueNodeName)
{
    ASSERT_EQ(Run("CreateNode(Ball, 'x') CreateNode(Ball, 'x1') CreateNode(Ball, 'x3')"), "");
    struct Case
    {
        const char* requested;
        const char* result;
    } cases[] = {
        {"free", "free"}, {"x", "x2"}, {"x1", "x11"}, {"Ball", "Ball1"}, {"Lamp", "Lamp1"}, {"", ""},
    };
    for (const Case& c : cases)
    {
        std::string name = c.requested;
        EXPECT_TRUE(MakeUniqueNodeName(name));
        EXPECT_EQ(name, c.result);
    }
}

// A 300-character type name becomes global 3. A 2000-character node name survives suffixing
// intact. Both long names also work through the override lookup in RenderAll.
TEST_F(RegistryTest, LongNamesHaveNoLengthLimit)
{
    const std::string type(300, 'T');
    ASSERT_TRUE(RegisterNodeType(L, type.c_str(), []() -> Node* { return new BallNode(); }));
    EXPECT_EQ(Eval(type), "3");
    ASSERT_EQ(Run("long = string.rep('n', 2000) CreateNode(Lamp, long)"), "");
    EXPECT_EQ(Eval("CreateNode(Lamp, long) == long .. '1'"), "true");
    EXPECT_EQ(Eval("CreateNode(" + type + ")"), type + "1");
    ASSERT_EQ(Run("function " + type +
                  "_draw(name) drawn = name end\n"
                  "IRender.SetOveride('" +
                  type + "1', '" + type + "_draw') RenderAll()"),
              "");
    EXPECT_EQ(Eval("drawn"), type + "1");
}

// Each refused name prints one line on standard output and leaves the type list and the type
// counter unchanged. A reserved word inside a longer name, as in "endless", is accepted. Accepted
// types continue the numbering at 3.
TEST_F(RegistryTest, RegisterNodeTypeRefusesNamesThatAreNotIdentifiers)
{
    static auto lampFactory = []() -> Node* { return new LampNode(); };
    const char* refused[] = {
        "", "1abc", "a b", "a.b", "a-b", "x\"); os.exit(3) --", "end", "nil", "\xc3\xa9t\xc3\xa9",
    };
    for (const char* name : refused)
    {
        SCOPED_TRACE(name);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(RegisterNodeType(L, name, lampFactory));
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string("[ERROR] Node type name is not a script identifier: ") + name + "\n");
    }
    EXPECT_EQ(g_NodeTypes.size(), 2u);
    EXPECT_EQ(g_nLastTypeId, 2);

    EXPECT_TRUE(RegisterNodeType(L, "_Rock9", lampFactory));
    EXPECT_TRUE(RegisterNodeType(L, "endless", lampFactory));
    EXPECT_EQ(Eval("_Rock9, endless, CreateNode(_Rock9)"), "3,4,_Rock91");
}

// Registration sets the type's global even when the globals metatable's __newindex would raise.
TEST_F(RegistryTest, RegisterNodeTypeBypassesAGlobalsMetatable)
{
    ASSERT_EQ(Run("setmetatable(_G, {__newindex = function() error('read only') end})"), "");
    EXPECT_TRUE(RegisterNodeType(L, "Crate", []() -> Node* { return new LampNode(); }));
    EXPECT_EQ(Eval("Crate"), "3");
}

// Only the Ball has a render part, so the list holds one entry. DestroyAllNodes clears both node
// maps, the types and the render list but keeps both counters, which is why ResetRegistry zeroes
// them separately. Afterwards no type is known.
TEST_F(RegistryTest, DestroyAllNodesEmptiesEverythingButKeepsCounters)
{
    ASSERT_EQ(Run("CreateNode(Ball) CreateNode(Lamp)"), "");
    EXPECT_EQ(g_RenderList.size(), 1u);
    DestroyAllNodes();
    EXPECT_TRUE(g_NodesByName.empty());
    EXPECT_TRUE(g_NodesById.empty());
    EXPECT_TRUE(g_NodeTypes.empty());
    EXPECT_TRUE(g_RenderList.empty());
    EXPECT_EQ(g_nLastTypeId, 2);
    EXPECT_EQ(g_nLastNodeId, 2);
    EXPECT_EQ(Eval("CreateNode(Ball)"), "error: [ERROR] Node::Create Unknown Node Type");
}

using RegistryDeathTest = ScriptTest;

// A factory returning null trips an assertion whose message names new_node_ptr, ending the
// process. The death test looks for that text.
TEST_F(RegistryDeathTest, FactoryReturningNullIsAProgrammingError)
{
    ASSERT_TRUE(RegisterNodeType(L, "Broken", []() -> Node* { return nullptr; }));
    EXPECT_DEATH(Run("CreateNode(Broken)"), "new_node_ptr");
}
