#pragma once
// libasound writes its complaints to stderr: on a machine without a sound card every mixer and
// every PortAudio start prints a dozen lines about the missing card. Routed here, they go into the
// debug log, a few per period (the rest counted), where a member's report can show them.
namespace vlk {

// Installs the route once for the process; harmless to call again.
// Thread: any. Locks: none.
void RouteAlsaLog();

} // namespace vlk
