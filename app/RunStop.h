#pragma once
// Why a run ends before its time: SIGINT or SIGTERM, or a failure found while it runs (a bike
// that cannot be built). The frame loops ask after every frame.
#include "app/ExitCode.h"

namespace zelapp::RunStop {

/// SIGINT and SIGTERM end the loops at the end of the frame instead of killing the process.
void InstallSignalHandlers();
/// The run has failed: its exit status from now on (the first failure wins). It may go on a
/// little to show why (a message on screen) before Stop().
void Fail(ExitCode code);
/// The loops end after this frame.
void Stop();
/// True once a signal came or Stop() was called.
bool Requested();
/// The exit status: the failure's, else 128 + the signal's number, else 0.
int Status();

}  // namespace zelapp::RunStop
