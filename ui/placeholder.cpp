// Keeps the ui library non-empty until the windows arrive.
namespace kv2 { int uiLibraryMarker = 0; }
