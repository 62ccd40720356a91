#include "platform/host_process.h"

// A page gets no signals: the show ends by its keys and its page alone.
void host_process_start(void (*)()) {}
