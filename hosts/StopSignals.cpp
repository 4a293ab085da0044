#include "hosts/StopSignals.h"

#include <SDL.h>

#include <csignal>

namespace hosts {
namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

constexpr int kStopSignals[] = {SIGTERM, SIGINT};

void onStopSignal(int signal)
{
    g_stopSignal = signal;
}

} // namespace

void StopSignals::install()
{
    // SDL would catch both for its own quit event, which the headless host never reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = &onStopSignal;
    sigemptyset(&action.sa_mask);
    // The handler runs once; a second signal finds the default again and ends a stuck shutdown.
    action.sa_flags = SA_RESETHAND;
    for (int signal : kStopSignals) {
        sigaction(signal, &action, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // A write past the file-size limit then fails with EFBIG, handled as a full disk.
    sigaction(SIGXFSZ, &ignore, nullptr);
}

int StopSignals::pending()
{
    return g_stopSignal;
}

} // namespace hosts
