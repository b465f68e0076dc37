/*
 * Hands the command line to runBackendServer and exits with its result.
 */
#include "BackendServer.h"

int main(int argc, char **argv)
{
    return quorvane::backend::runBackendServer(argc, argv);
}
