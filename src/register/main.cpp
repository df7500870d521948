// Tillwick: a personal cash book. Takes no command-line arguments.
#include "register/umainapp.h"

int main(int argc, char** argv) { return RunTillwick(argc, argv); }
