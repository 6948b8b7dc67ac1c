// Video chunks from a peer, any bytes in any order, at any pace: the panel's cache takes them,
// releases them when due, puts frames together and decodes them without crashing or growing, and
// every frame it hands on is a whole picture of the size its header gives. Each record of the
// input is a 16-bit step of the clock in ms, a 16-bit chunk size and the chunk's bytes.
#include "base/LittleEndian.h"
#include "base/ManualClock.h"
#include "media/transport/ReleaseThread.h"
#include "media/video/VideoCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vlk::ManualClock clock(1000);
    vlk::ClockScope scope(clock);
    vlk::TReleaseThread thread; // not started: the target runs its steps
    vlk::TVideoCache cache(thread);
    uint64_t frames = 0;
    cache.OnFrame = [&](const uint8_t* frame, size_t length) {
        const vlk::TVideoHeader h = vlk::ReadVideoHeader(frame);
        const size_t picture = static_cast<size_t>(h.width) * static_cast<size_t>(h.height) * 3;
        if (length != vlk::video::kHeaderSize + picture || h.frameLength != picture)
            __builtin_trap();
        ++frames;
    };
    cache.Start();
    uint64_t added = 0;
    for (size_t at = 0; at + 4 <= size;) {
        const uint16_t step = vlk::LoadU16Le(data + at), length = vlk::LoadU16Le(data + at + 2);
        at += 4;
        const size_t take = std::min<size_t>(length, size - at);
        cache.Add(data + at, take);
        ++added;
        at += take;
        clock.Advance(step % 2000);
        thread.RunDue(vlk::GetTickCount());
        if (cache.Count() > vlk::TVideoCache::kSlotCount)
            __builtin_trap();
    }
    const vlk::TVideoCacheCounters counters = cache.Counters();
    if (counters.received + counters.refused != added || counters.shown != frames)
        __builtin_trap();
    cache.Stop();
    return 0;
}
