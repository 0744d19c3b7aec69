// skyrend_app: the game program.

#include "frontend/program.h"

int main(int argc, char** argv) { return port::RunProgram(argc, argv); }
