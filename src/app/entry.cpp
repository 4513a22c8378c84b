// The program's entry point; everything else is in the game library.
#include "app/main.h"

int main(int argc, char* argv[]) { return QuarvelMain(argc, argv); }
