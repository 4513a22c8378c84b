// The program's entry point; everything else is in the game library.
#include "foundation/main.h"

int main(int argc, char* argv[]) { return QuarvelMain(argc, argv); }
