-- An error raised by a script function and not caught ends the script.
CreateNode(Lamp, "l")
print(NodeType("l"))
print(NodeType("nobody"))
print("not reached")
