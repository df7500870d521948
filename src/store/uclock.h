#pragma once
// The one clock for pauses: WaitWithMessages, the backup lock waits, the
// warning-bar and close timers. Tests shorten every pause together through the
// environment variable TILLWICK_TIME_SCALE (a factor, default 1; "0.01" makes
// a one-second wait take 10 ms). There is no other way to skip a pause.
namespace tw {

double TimeScale();
void SetTimeScale(double factor);  // for tests that prefer code to the environment
int ScaledMs(int milliseconds);    // the pause actually waited, at least 0
// Sleeps without processing events (the backup's one-second pause).
void SleepMs(int milliseconds);

// Milliseconds on a monotonic clock, the reading every pause's deadline uses.
long long NowMs();
// Tests: every reading of NowMs passes through `hook` (given the true reading,
// it returns the one to report), to show a stall at a chosen reading; null for none.
using TClockHook = long long (*)(long long trueMs);
void SetClockHookForTests(TClockHook hook);

}  // namespace tw
