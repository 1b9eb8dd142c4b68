// The game program: everything from the screen checks to the farewell lives
// in the start-up sequence (ui/startup.cpp).
#include "ui/startup.h"

int main(int argc, char** argv)
{
    return kv2::runKorvela(argc, argv);
}
