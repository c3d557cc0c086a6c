// The script side of render parts.
//
// Scripts reach a named node's IRender part through the methods of
// IRender_Methods ("Render", "Enable", "Disable", "SetOveride"), each taking
// the node name first; an unknown node or one without a render part is
// silently ignored. RenderAll draws every listed part in one pass, calling
// the script function of a part's override (with the override's node name as
// its one argument) instead of its Render.
#pragma once

#include <string>

#include "libluabinder/luacompat.h"

class IRender;

// Ended by a pair of nulls.
extern const LuaMethod IRender_Methods[];

// The render part of the node of that name; null when there is no such node
// or it has no render part.
IRender* GetRenderPart(const std::string& name);

// Draws every part of g_RenderList in list order; list membership, not
// m_bEnabled, decides. An override's function is the global of that name,
// called in protected mode: its error is reported on standard error and the
// pass goes on. Parts that the scripts disable or delete during the pass are
// not drawn after that; parts they enable are drawn from the next pass on.
int RenderAll(lua_State* L);
