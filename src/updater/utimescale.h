#pragma once
// Marrowby's copy of Tillwick's one clock: the close timer is shortened in
// tests through the environment variable TILLWICK_TIME_SCALE (a factor,
// default 1). Marrowby links nothing of Tillwick's, hence the duplicate.
namespace marrowby {

double TimeScale();
int ScaledMs(int milliseconds);

}  // namespace marrowby
