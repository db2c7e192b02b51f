/*
 * Hands the program's arguments to FwToolMain and returns its result.
 */
#include "tool_startup.h"

int main(int argc, char** argv) { return qarn::fwtool::FwToolMain(argc, argv); }
