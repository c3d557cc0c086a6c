// Nodes and their component interfaces.
//
// Every object a script could name is a Node. A node hands out optional
// interfaces by number through QueryInterface: IID_RENDER for its IRender part
// (the part that draws it), IID_GAME_ENTITY for its IGameEntity interface (the
// questions a script may ask about a game object). Enabled render parts are
// listed in g_RenderList, in the order they were last enabled.
//
// None of this needs a script interpreter. The node registry (types, names,
// ids) is declared in noderegistry.h; the script functions over nodes, render
// parts and entities in nodefunctions.h, renderparts.h and entity.h.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum InterfaceId
{
    IID_RENDER = 2,
    IID_GAME_ENTITY = 5,
};

class Node
{
public:
    Node() = default;
    virtual ~Node() = default;

    // Asks each component node in turn; a false answer always leaves *out null.
    virtual bool QueryInterface(int identifier, void** out);

    uint32_t m_nTypeId = 0; // set by CreateNode; 0 for nodes that native code builds
    int32_t m_nId = 0;      // set by CreateNode; 0 for nodes that native code builds
    std::vector<int32_t> m_Components;
};

// A script replacement for IRender::Render: the function named m_Function is
// called with m_Node as its one argument.
struct RenderOverride
{
    std::string m_Node;
    std::string m_Function;
};

class IRender
{
public:
    IRender();
    virtual ~IRender();
    IRender(const IRender&) = delete;
    IRender& operator=(const IRender&) = delete;

    virtual void Render() {}

    void Enable();
    void Disable();
    // An empty function name removes the override.
    void SetOveride(const std::string& node, const std::string& function);

    RenderOverride* m_pOverride = nullptr;
    int32_t m_bEnabled = 1;
};

// Enabled render parts, not owned; each part at most once.
extern std::vector<IRender*> g_RenderList;

// The parts a running RenderAll pass has still to visit, copied from
// g_RenderList when it started; passes run inside passes (a script drawing
// from an override) are chained. A part destroyed during a pass nulls its
// entries in every running pass, so no pass reaches it, nor a new part built
// at its address.
struct RenderPass
{
    std::vector<IRender*> m_Parts;
    RenderPass* m_pOuter = nullptr;
};
extern RenderPass* g_pRenderPasses; // the innermost running pass, or null

class IGameEntity
{
public:
    virtual bool IsVisible() = 0;
    virtual int32_t GetType() = 0;

    int32_t GetID() const { return m_nEntityId; }

    int32_t m_nEntityId = 0; // nothing in the system assigns it; 0 until something does

protected:
    ~IGameEntity() = default;
};

// Registry lookups (defined with the registry; QueryInterface uses the id map).
Node* FindNodeById(int id);
Node* FindNodeByName(const std::string& name);
