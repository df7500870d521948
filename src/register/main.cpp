// Tillwick: a personal cash book. `tillwick [FILE]`, --help, --version.
#include "register/umainapp.h"

int main(int argc, char** argv) { return RunTillwick(argc, argv); }
