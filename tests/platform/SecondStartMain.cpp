// A second start as a process of its own: it tries to become the running
// instance in the folder given first and hands the other arguments and its
// working folder over. Its exit status is 10 plus the role it got.

#include "platform/SingleInstance.h"

#include <climits>
#include <unistd.h>

int main (int argc, char** argv)
{
    using zarvin::platform::SingleInstance;

    if (argc < 2)
        return 2;

    char workingFolder[PATH_MAX] = {};

    if (::getcwd (workingFolder, sizeof (workingFolder)) == nullptr)
        return 3;

    SingleInstance::CommandLine commandLine{{argv + 2, argv + argc}, workingFolder};
    SingleInstance instance ("Zarvin", argv[1]);
    return 10 + static_cast<int> (instance.start (commandLine, {}));
}
