// Project1: the demonstration program's entry. It reads no option or setting of its own.
#include "demo_startup.h"

int main() { return RunDemo(); }
