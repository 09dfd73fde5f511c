/*
 * Hands control to run_app, whose result becomes the exit status.
 */
#include "app/run_app.hpp"

int main() { return qj::run_app(); }
