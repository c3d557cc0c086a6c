// Node, IRender and the process-wide render list.
#include "libcomponents/node.h"

#include <algorithm>
#include <cassert>
#include <utility>

// Parts are listed but not owned: a part adds itself in Enable and removes itself in Disable or
// its destructor.
std::vector<IRender*> g_RenderList;
RenderPass* g_pRenderPasses = nullptr;

bool Node::QueryInterface(int identifier, void** out)
{
    assert(out);
    // Components are asked in order and the first that answers wins. Ids the registry no longer
    // knows are skipped, and a component may pass the question on to its own components.
    for (int32_t id : m_Components)
    {
        Node* component = FindNodeById(id);
        if (component && component->QueryInterface(identifier, out))
            return true;
    }
    *out = nullptr;
    return false;
}

// A new part is listed at once, even though m_bEnabled already starts at 1.
IRender::IRender() { Enable(); }

IRender::~IRender()
{
    // Entries in every running pass are nulled before the part goes, so a pass walking its copy
    // skips this part.
    for (RenderPass* pass = g_pRenderPasses; pass; pass = pass->m_pOuter)
        std::replace(pass->m_Parts.begin(), pass->m_Parts.end(), this, static_cast<IRender*>(nullptr));
    delete m_pOverride;
    std::vector<IRender*>::iterator it = std::find(g_RenderList.begin(), g_RenderList.end(), this);
    if (it != g_RenderList.end())
        g_RenderList.erase(it);
}

void IRender::Enable()
{
    m_bEnabled = 1;
    // The check keeps each part listed at most once; a part already listed keeps its place.
    if (std::find(g_RenderList.begin(), g_RenderList.end(), this) == g_RenderList.end())
        g_RenderList.push_back(this);
}

void IRender::Disable()
{
    m_bEnabled = 0;
    std::vector<IRender*>::iterator it = std::find(g_RenderList.begin(), g_RenderList.end(), this);
    if (it != g_RenderList.end())
        g_RenderList.erase(it);
}

void IRender::SetOveride(const std::string& node, const std::string& function)
{
    // An empty function name frees the override and leaves the pointer null, so no dangling
    // override is left.
    if (function.empty())
    {
        delete m_pOverride;
        m_pOverride = nullptr;
        return;
    }
    if (!m_pOverride)
        m_pOverride = new RenderOverride();
    // Copied first: the arguments may be the override's own strings.
    RenderOverride updated{node, function};
    *m_pOverride = std::move(updated);
}
