namespace kv2 { int engineLibraryMarker = 0; }
