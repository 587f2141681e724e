/*
 * Process entry point: hands everything to run, which never returns.
 */
#include "src/host/run.hpp"

int main() { veltanor::run(); }
