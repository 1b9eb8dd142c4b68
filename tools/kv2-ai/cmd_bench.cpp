#include <cstdio>

#include "commands.h"

int cmdBench(int, char**)
{
    std::fprintf(stderr, "kv2-ai bench: not built yet\n");
    return 2;
}
