// Start-up: prepares the process, then runs the till's windows until the process ends.
#include "app/startup.h"

int main(int argc, char *argv[])
{
    return runTill(argc, argv);
}
