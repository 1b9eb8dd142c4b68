namespace kv2 { int aiLibraryMarker = 0; }
