#pragma once
// What a panel tells a member who asks why a broadcaster's picture or sound stutters: for the video
// and the audio channel of the stream it receives, the packets received, those lost on the way,
// repaired by resending, given up, and released later than due; the video frames skipped while
// waiting for a key frame; and the delay at which the last picture and sound were played: the
// cache's delay behind the sender's time, the picture's hold-back for the sound, and how late the
// release came.
#include "media/video/AVReceiver.h"

#include <string>

namespace vlk {

// Three lines ("视频：…", "声音：…", "播放延迟：…"), separated by '\n'.
std::string StreamFiguresText(const TAVCounters& counters);

} // namespace vlk
