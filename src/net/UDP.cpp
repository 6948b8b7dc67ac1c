#include "net/UDP.h"

namespace vlk {

TUDP::TUDP(TBlockMemoryMng::TChunkAllocator allocateChunk) : pool_(kReceiveBlockSize, allocateChunk)
{
    socket_.OnRead = [this](TkpUDPSocket&) { ReadRoutine(); };
}

TUDP::~TUDP()
{
    socket_.SetActive(false);
}

void TUDP::DoReadPack(uint32_t address, uint16_t port, size_t length, const uint8_t* data)
{
    if (OnReceive)
        OnReceive(address, port, length, data);
}

bool TUDP::GetActive() const
{
    return socket_.Active();
}

void TUDP::SetActive(bool on)
{
    if (on == socket_.Active())
        return;
    socket_.SetActive(false);
    if (!on)
        return;
    socket_.SetLocalPort(LocalPort);
    socket_.SetBindAddress(BindAddress);
    socket_.SetActive(true);
}

bool TUDP::SendBuf(uint32_t address, uint16_t port, size_t length, const void* data)
{
    if (!socket_.Active())
        return false;
    try {
        return socket_.SendBuf(data, length, port, address);
    } catch (const TUDPException&) {
        return false;
    }
}

void TUDP::ReadRoutine()
{
    auto* block = static_cast<uint8_t*>(pool_.Alloc(kReceiveBlockSize));
    if (!block) {
        // The datagram must leave the socket all the same, or poll reports it again at once and
        // the receive thread spins.
        socket_.DiscardDatagram();
        noBlockWarnings_.Write(0, "datagram dropped: no receive block could be allocated");
        return;
    }
    // Nothing a handler throws may end the receive thread: the datagram is dropped instead.
    try {
        const size_t n = socket_.RecvBuf(block, kReceiveBlockSize);
        if (n > 0)
            DoReadPack(socket_.PeerAddress(), socket_.PeerPort(), n, block);
    } catch (const std::exception& e) {
        peerWarnings_.Write(socket_.PeerAddress(), "datagram from {:08x}:{} dropped: {}", socket_.PeerAddress(),
                            socket_.PeerPort(), e.what());
    }
    pool_.Release(block);
}

} // namespace vlk
