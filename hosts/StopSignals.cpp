#include "hosts/StopSignals.h"

#include <csignal>

namespace hosts {

void StopSignals::install()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // A write past the file-size limit then fails with EFBIG, handled as a full disk.
    sigaction(SIGXFSZ, &ignore, nullptr);
}

} // namespace hosts
