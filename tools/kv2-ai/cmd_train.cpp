#include <cstdio>

#include "commands.h"

int cmdTrain(int, char**)
{
    std::fprintf(stderr, "kv2-ai train: not built yet\n");
    return 2;
}
