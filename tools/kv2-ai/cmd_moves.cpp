#include <cstdio>

#include "commands.h"

int cmdMoves(int, char**)
{
    std::fprintf(stderr, "kv2-ai moves: not built yet\n");
    return 2;
}
