#pragma once
// libavcodec logs to stderr by default: libx264 prints its settings and statistics at every encoder
// start and stop, and the h264 decoder a line for every damaged picture. Routed here, the warnings
// and errors go into the debug log, a few per period (the rest counted), and the chatter goes.
namespace vlk {

// Installs the route once for the process; harmless to call again.
// Thread: any. Locks: none.
void RouteFfmpegLog();

} // namespace vlk
