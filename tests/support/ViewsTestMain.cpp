// Suites that show views: devices made without the program's services still
// get their families' views, as in the program.

#include "app/DeviceFamilyViews.h"
#include "support/TestMain.h"

int main (int argc, char** argv)
{
    DeviceViewsHost views;
    EngineHost::Scoped installed (views);
    return zarvin::test::runTests (argc, argv);
}
