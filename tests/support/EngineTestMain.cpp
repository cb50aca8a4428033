// The engine's suites: nothing but the engine, with no views registered.

#include "support/TestMain.h"

int main (int argc, char** argv)
{
    return zarvin::test::runTests (argc, argv);
}
