#pragma once
// A media endpoint without a socket: activation only flips a flag, what it sends while active is
// recorded, and a test delivers datagrams by calling DoReadPack, as the receive thread would.
#include "media/transport/BufferUDP.h"
#include "net/support/MemoryUDP.h"

#include <cstdint>
#include <vector>

namespace vlk::test {

class TMemoryBufferUDP : public TBufferUDP {
public:
    explicit TMemoryBufferUDP(size_t slotCount = TMediaChannels::kSlotCount,
                              size_t slotSize = TMediaChannels::kSlotSize)
        : TBufferUDP(slotCount, slotSize)
    {
    }

    std::vector<TDatagram> sent;

    bool GetActive() const override { return active_; }
    // Like a closed socket, an inactive endpoint sends nothing.
    bool SendBuf(uint32_t address, uint16_t port, size_t length, const void* data) override
    {
        if (!active_)
            return false;
        const auto* p = static_cast<const uint8_t*>(data);
        sent.push_back({address, port, std::vector<uint8_t>(p, p + length)});
        return true;
    }
    void Deliver(uint32_t address, uint16_t port, const std::vector<uint8_t>& bytes)
    {
        DoReadPack(address, port, bytes.size(), bytes.data());
    }

protected:
    void SwitchSocket(bool on) override { active_ = on; }

private:
    bool active_ = false;
};

} // namespace vlk::test
