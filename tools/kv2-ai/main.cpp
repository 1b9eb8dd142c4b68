#include <cstdio>
int main() { std::puts("kv2-ai: no commands yet"); return 0; }
