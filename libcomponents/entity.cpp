// The script side of game entities (see entity.h).
#include "libcomponents/entity.h"

#include <cstdio>

#include "libcomponents/node.h"
#include "libluabinder/luabinder.h"
#include "libutil/quote.h"

namespace
{
    // A failed lookup has already printed its message and released the argument, so the method
    // returns no results.
    int IsVisibleMethod(lua_State* L)
    {
        IGameEntity* entity = FindEntityArg(L, "IsVisible");
        if (!entity)
            return 0;
        LB_PushBool(L, entity->IsVisible());
        return LB_Return();
    }

    int GetIDMethod(lua_State* L)
    {
        IGameEntity* entity = FindEntityArg(L, "GetID");
        if (!entity)
            return 0;
        LB_PushInt(L, entity->GetID());
        return LB_Return();
    }

    int GetTypeMethod(lua_State* L)
    {
        IGameEntity* entity = FindEntityArg(L, "GetType");
        if (!entity)
            return 0;
        LB_PushInt(L, entity->GetType());
        return LB_Return();
    }
}

// The closing pair of nulls marks the end of the table.
const LuaMethod IGameEntity_Methods[] = {
    {"IsVisible", IsVisibleMethod},
    {"GetID", GetIDMethod},
    {"GetType", GetTypeMethod},
    {nullptr, nullptr},
};

IGameEntity* FindEntity(const char* name)
{
    // A null name is answered here, since building the std::string for FindNodeByName from null is
    // undefined.
    if (!name)
        return nullptr;
    Node* node = FindNodeByName(name);
    void* entity = nullptr;
    // An unknown node and a node that offers no entity both give null.
    if (!node || !node->QueryInterface(IID_GAME_ENTITY, &entity))
        return nullptr;
    return static_cast<IGameEntity*>(entity);
}

IGameEntity* FindEntityArg(lua_State* L, const char* method)
{
    if (!LB_GetArgs(L, 1))
    {
        // The method name goes into the message, e.g. "Incorrect number of arguments for
        // IGameEntity::GetID".
        std::printf("Incorrect number of arguments for IGameEntity::%s\n", method);
        std::fflush(stdout);
        return nullptr;
    }
    const char* name = LB_GetString(0);
    IGameEntity* entity = FindEntity(name);
    if (!entity)
    {
        // A number, boolean or nil argument leaves no name to look up.
        QuoteBuffer quoted;
        std::fprintf(stderr, "Unable to find node %s\n", name ? QuoteText(name, quoted) : "(not a string)");
        std::fflush(stderr);
        // The argument is released only on failure; on success the calling method releases it
        // after pushing its answer.
        LB_FreeArgs();
    }
    return entity;
}
