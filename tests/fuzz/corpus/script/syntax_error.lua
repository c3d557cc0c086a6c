print("never")
this is not Lua
