#include "platform/host_process.h"

// SDL turns SIGINT and SIGTERM into its quit event, which the run's event
// pump reads as a quit request; stdout and stderr are the terminal's already.
void host_process_start(void (*)()) {}
