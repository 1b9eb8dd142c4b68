#include <cstdio>

#include "commands.h"

int cmdArena(int, char**)
{
    std::fprintf(stderr, "kv2-ai arena: not built yet\n");
    return 2;
}
