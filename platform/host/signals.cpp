#include "platform/host/signals.h"

#include <signal.h>
#include <unistd.h>

namespace host {
namespace {

// Set by the SIGINT handler, taken by the host while the program waits.
volatile sig_atomic_t interrupted = 0;

void OnInterrupt(int) {
  interrupted = 1;
}

// Nothing is buffered for the terminal that must still go out, and no
// terminal mode was changed: ending at once leaves it in order.
void OnTerminate(int sig) {
  _exit(128 + sig);
}

void Install(int sig, void (*handler)(int), struct sigaction* previous) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, previous);
}

}  // namespace

SignalWatch::SignalWatch() {
  interrupted = 0;
  Install(SIGINT, OnInterrupt, nullptr);
  Install(SIGTERM, OnTerminate, &previous_term_);
  Install(SIGHUP, OnTerminate, &previous_hup_);
}

SignalWatch::~SignalWatch() {
  // The program has ended and its exit code stands: a Ctrl-C between here and
  // the process's exit is ignored rather than turned into a kill by signal.
  Install(SIGINT, SIG_IGN, nullptr);
  sigaction(SIGTERM, &previous_term_, nullptr);
  sigaction(SIGHUP, &previous_hup_, nullptr);
}

bool SignalWatch::TakeInterrupt() {
  if (!interrupted) return false;
  interrupted = 0;
  return true;
}

}  // namespace host
