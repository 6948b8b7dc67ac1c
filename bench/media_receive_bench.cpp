// CPU per data packet through the media endpoint's receive path (DoReadPack: kind, channel tables,
// gap marking, OnBufferPack), against a plain loop that checks the same datagrams and hands them to
// the same kind of handler; and the heap allocations during the whole run, which must stay the
// benchmark library's own few (as many as in the plain loop) however many packets pass: none per
// packet.
//
// Arguments: payload bytes, and every how many numbers one is lost (0: none).
#include "AllocationCount.h"
#include "RatioReporter.h"

#include "base/LittleEndian.h"
#include "media/transport/BufferUDP.h"

#include <functional>
#include <vector>

namespace {

using namespace vlk;

constexpr uint32_t kSender = 0x0100007F;
constexpr uint16_t kSenderPort = 5000;

using THandler = std::function<void(uint32_t, uint16_t, size_t, const uint8_t*)>;

// One datagram renumbered for each packet; numbers divisible by lossEvery are left out.
class Stream {
public:
    Stream(size_t payload, uint32_t lossEvery)
        : datagram_(media::kDataHeaderSize + payload, 0x5A), lossEvery_(lossEvery)
    {
        WriteDataHeader(datagram_.data(), 0, static_cast<uint16_t>(payload), media::kAudioChannel);
    }
    const uint8_t* Next()
    {
        ++sequence_;
        if (lossEvery_ != 0 && sequence_ % lossEvery_ == 0)
            ++sequence_;
        StoreU32Le(datagram_.data() + 4, sequence_);
        return datagram_.data();
    }
    size_t Size() const { return datagram_.size(); }

private:
    std::vector<uint8_t> datagram_;
    uint32_t lossEvery_;
    uint32_t sequence_ = 0;
};

void Finish(benchmark::State& state, uint64_t allocationsBefore, uint64_t handled)
{
    state.SetItemsProcessed(state.iterations());
    state.counters["allocations"] = static_cast<double>(bench::AllocationCount() - allocationsBefore);
    if (handled != static_cast<uint64_t>(state.iterations()))
        state.SkipWithError("not every packet was handed on");
}

void BM_BufferUDPReceive(benchmark::State& state)
{
    Stream stream(static_cast<size_t>(state.range(0)), static_cast<uint32_t>(state.range(1)));
    // Inactive: no socket and no thread, the receive path runs on this thread.
    TBufferUDP endpoint(TMediaChannels::kSlotCount, TMediaChannels::kSlotSize);
    uint64_t handled = 0;
    endpoint.OnBufferPack = [&](uint32_t, uint16_t, size_t, const uint8_t* data) {
        benchmark::DoNotOptimize(data);
        ++handled;
    };
    const uint64_t before = bench::AllocationCount();
    for (auto _ : state)
        endpoint.DoReadPack(kSender, kSenderPort, stream.Size(), stream.Next());
    Finish(state, before, handled);
}

void BM_PlainReceive(benchmark::State& state)
{
    Stream stream(static_cast<size_t>(state.range(0)), static_cast<uint32_t>(state.range(1)));
    uint64_t handled = 0;
    THandler handler = [&](uint32_t, uint16_t, size_t, const uint8_t* data) {
        benchmark::DoNotOptimize(data);
        ++handled;
    };
    const uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        const uint8_t* data = stream.Next();
        const size_t size = stream.Size();
        if (LoadU32Le(data) == media::kDataMagic && size == LoadU16Le(data + 8) + media::kDataHeaderSize &&
            media::ValidChannel(data[10]))
            handler(kSender, kSenderPort, size, data);
    }
    Finish(state, before, handled);
}

} // namespace

BENCHMARK(BM_BufferUDPReceive)->Args({160, 0})->Args({1000, 0})->Args({1000, 100});
BENCHMARK(BM_PlainReceive)->Args({160, 0})->Args({1000, 0})->Args({1000, 100});

int main(int argc, char** argv)
{
    return vlk::bench::RunWithRatios(argc, argv,
                                     {{"BM_BufferUDPReceive/160/0", "BM_PlainReceive/160/0"},
                                      {"BM_BufferUDPReceive/1000/0", "BM_PlainReceive/1000/0"},
                                      {"BM_BufferUDPReceive/1000/100", "BM_PlainReceive/1000/100"}});
}
