print("from stdin", CreateNode(Lamp))
