#include <cstdio>

#include "commands.h"

int cmdMove(int, char**)
{
    std::fprintf(stderr, "kv2-ai move: not built yet\n");
    return 2;
}
