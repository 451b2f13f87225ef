/*
 * Holds why a run should end in three flags, set by the signal handler and the running code and
 * polled by the frame loops; a recorded failure outranks a signal in the exit status.
 */
#include "app/RunStop.h"

#include <csignal>

namespace zelapp::RunStop {

namespace {

volatile std::sig_atomic_t gSignal = 0;
bool gStop = false;
int gFailure = 0;

extern "C" void OnStopSignal(int sig) { gSignal = sig; }

}  // namespace

void InstallSignalHandlers() {
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

void Fail(ExitCode code) {
  if (gFailure == 0) gFailure = static_cast<int>(code);
}

void Stop() { gStop = true; }

bool Requested() { return gStop || gSignal != 0; }

int Status() {
  if (gFailure != 0) return gFailure;
  // SIGINT is 2, which gives 130.
  if (gSignal != 0) return static_cast<int>(ExitCode::Signal) + gSignal;
  return 0;
}

}  // namespace zelapp::RunStop
