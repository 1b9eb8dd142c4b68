// The one nested wait of the program: a pause that keeps handling window,
// timer and socket events while it runs. The board's delay, the start-up's
// pauses and the connection's pauses all wait through it, so presses, ticks
// and frames arrive in the middle of them (the `busy` flag and the hourglass
// keep input out meanwhile). It needs Qt Core only.
#pragma once

namespace kv2 {

// Waits ms milliseconds handling events; ms <= 0 only handles the pending ones.
void waitWithEvents(int ms);

}  // namespace kv2
