/*
 * Implements a reliable, fragmenting message channel over a TUDP endpoint. Send cuts a reliable
 * message into data packets that each have their own sequence number and share one message number.
 * Each packet is sent at once and a copy stays in pending_ until HandleAck removes it or DoTimer
 * has sent it kMaxSends times. On the receive thread HandleDatagram routes marked packets to
 * HandleAck or HandleData. HandleData acknowledges, drops repeats through a window of seen keys,
 * and either delivers a whole message or collects fragments per sender in reassembly_ chains.
 * sendLock_ guards pending_, reassemblyLock_ guards the chains and partialBytes_.
 */
#include "net/PackUdp.h"

#include "base/DebugLog.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace vlk {

using namespace packudp;

namespace {

// memcpy allows unaligned offsets inside packet buffers; fields travel in host byte order.
template <typename T>
T Read(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
void Write(uint8_t* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// What a partial message costs against the bounds: its buffer and its node, so that even empty
// messages cannot pile up without limit.
size_t NodeCost(size_t length)
{
    // A 1000-byte message counts as 1064 bytes.
    return length + 64;
}

// Signed difference of two ticks, so that the 32-bit wrap does not matter.
int32_t Elapsed(uint32_t now, uint32_t then)
{
    // Example: now 5 and then 0xFFFFFFFB give 10, not a huge unsigned gap.
    return static_cast<int32_t>(now - then);
}

} // namespace

// A packet waiting for its acknowledgement, as it went on the wire; one 832-byte pool block.
struct TPackUdp::TPendingRecord {
    uint32_t address;
    int32_t sendCount;
    uint32_t lastSend;
    uint16_t port;
    uint8_t packet[kMaxPacket];

    // The fragment length stored at bytes 16-17, plus the 18-byte header, is what was sent and
    // what a resend repeats.
    size_t PacketLength() const { return kHeaderSize + Read<uint16_t>(packet + 16); }
};

// A message being reassembled; the nodes of one sender form a doubly linked chain.
struct TPackUdp::TReassemblyNode {
    uint32_t number;
    uint16_t length;
    uint16_t received;
    std::vector<uint8_t> buffer;
    uint32_t created;
    TReassemblyNode* prev;
    TReassemblyNode* next;
};

TPackUdp::TPackUdp(std::unique_ptr<TUDP> endpoint)
    : endpoint_(std::move(endpoint)), recordPool_(sizeof(TPendingRecord)), nodePool_(sizeof(TReassemblyNode))
{
    // Runs on the endpoint's receive thread, so everything reached from HandleDatagram must take
    // the locks itself.
    endpoint_->OnReceive = [this](uint32_t address, uint16_t port, size_t length, const uint8_t* data) {
        HandleDatagram(address, port, data, length);
    };
    static_assert(sizeof(TPendingRecord) == 832, "a pending record fills one 832-byte pool block");
    timer_.SetInterval(kTimerInterval);
    timer_.OnTimer = [this](TTimer&) { DoTimer(); };
}

TPackUdp::~TPackUdp()
{
    // Stops the timer and joins the receive thread before the pools and tables are destroyed.
    SetActive(false);
}

void TPackUdp::SetActive(bool on)
{
    if (on == active_)
        return;
    if (on) {
        endpoint_->LocalPort = LocalPort;
        endpoint_->BindAddress = BindAddress;
        endpoint_->SetActive(true);
        active_ = true;
        timer_.SetEnabled(true);
        return;
    }
    timer_.SetEnabled(false);
    endpoint_->SetActive(false); // waits for the receive thread, so nothing below races with it
    active_ = false;
    // After reactivation both sequence numbers and message numbers start again from 1.
    nextSequence_ = 0;
    messageCounter_ = 0;
    Clear();
}

uint32_t TPackUdp::PeerKey(uint32_t address, uint16_t port)
{
    const uint32_t p = port;
    // Example: port 1 gives the mask 0x0001FFFE, which is XORed into the address.
    return address ^ ((p << 16) | (~p & 0xFFFF));
}

std::string TPackUdp::SeenKey(uint32_t address, uint16_t port, int32_t sequence)
{
    char key[24];
    std::snprintf(key, sizeof key, "%08x%04x%08x", address, static_cast<unsigned>(port),
                  static_cast<uint32_t>(sequence));
    // 8 + 4 + 8 hex digits make 20 characters, which with the terminator fit the 24-byte buffer.
    return key;
}

void TPackUdp::Send(uint32_t address, uint16_t port, bool reliable, size_t length, const void* data)
{
    try {
        if (!reliable) {
            // Goes out as one raw datagram with no header, acknowledgement or resend.
            endpoint_->SendBuf(address, port, length, data);
            return;
        }
        // The header carries the length in 16 bits: a longer message would arrive corrupted.
        if (length > 0xFFFF) {
            DebugLog().error("message of {} bytes not sent: the channel carries at most 65535", length);
            return;
        }
        // Message numbers run 1..65530 and then wrap to 0; for example, 65530 is followed by 0.
        messageCounter_ = messageCounter_ + 1 > kLastMessageNumber ? 0 : messageCounter_ + 1;
        const auto number = static_cast<uint16_t>(messageCounter_);
        const auto* bytes = static_cast<const uint8_t*>(data);
        size_t offset = 0;
        size_t remaining = length;
        // Example: 2000 bytes become fragments of 800, 800 and 400 at offsets 0, 800 and 1600; a
        // zero-length message sends nothing.
        while (remaining > 0) {
            void* block = recordPool_.Alloc(sizeof(TPendingRecord));
            if (!block)
                return;
            // Value-initialised, so the unused tail of packet is zeroed.
            auto* record = new (block) TPendingRecord{};
            record->address = address;
            record->port = port;
            record->sendCount = 1;
            record->lastSend = GetTickCount();
            // Incremented before use, so the first sequence is 1; after 0x7FFFFFFE it wraps to 0.
            nextSequence_ = nextSequence_ >= kLastSequence ? 0 : nextSequence_ + 1;
            const auto fragment = static_cast<uint16_t>(remaining < kMaxFragment ? remaining : kMaxFragment);
            uint8_t* p = record->packet;
            // Header layout: marker 0-3, type 4-5, sequence 6-9, message number 10-11, total
            // length 12-13, offset 14-15, fragment length 16-17, then the payload at 18.
            Write<uint32_t>(p, kMarker);
            Write<uint16_t>(p + 4, kTypeData);
            Write<int32_t>(p + 6, nextSequence_);
            Write<uint16_t>(p + 10, number);
            Write<uint16_t>(p + 12, static_cast<uint16_t>(length));
            Write<uint16_t>(p + 14, static_cast<uint16_t>(offset));
            Write<uint16_t>(p + 16, fragment);
            std::memcpy(p + kHeaderSize, bytes + offset, fragment);
            endpoint_->SendBuf(address, port, kHeaderSize + fragment, p);
            {
                std::lock_guard lock(sendLock_);
                pending_.Add(static_cast<uint32_t>(nextSequence_), record);
            }
            offset += fragment;
            remaining -= fragment;
        }
    } catch (const std::exception& e) {
        DebugLog().warn("send failed: {}", e.what());
    }
}

void TPackUdp::HandleDatagram(uint32_t address, uint16_t port, const uint8_t* data, size_t length)
{
    try {
        // Six bytes cover the marker and type; marked packets of any other type are dropped, and
        // unmarked datagrams go to OnReceive unchanged.
        if (length >= 6 && Read<uint32_t>(data) == kMarker) {
            const auto type = Read<uint16_t>(data + 4);
            if (type == kTypeData)
                HandleData(address, port, data, length);
            else if (type == kTypeAck)
                HandleAck(data, length);
            return;
        }
        if (OnReceive)
            OnReceive(address, port, data, length);
    } catch (const std::exception& e) {
        // Anything the handlers throw ends only this datagram; the warnings are limited per sender
        // address.
        peerWarnings_.Write(address, "datagram from {:08x}:{} dropped: {}", address, port, e.what());
    }
}

void TPackUdp::HandleAck(const uint8_t* data, size_t length)
{
    // An acknowledgement is exactly marker, type and sequence.
    if (length != kAckSize)
        return;
    const auto sequence = static_cast<uint32_t>(Read<int32_t>(data + 6));
    std::lock_guard lock(sendLock_);
    TPendingRecord* record = nullptr;
    // A sequence that is no longer pending, because it was already acknowledged or given up, is
    // ignored.
    if (pending_.Get(sequence, record)) {
        pending_.Remove(sequence);
        recordPool_.Release(record);
    }
}

void TPackUdp::SendAck(uint32_t address, uint16_t port, int32_t sequence)
{
    auto* ack = static_cast<uint8_t*>(ackPool_.Alloc(kAckSize));
    if (!ack)
        return;
    Write<uint32_t>(ack, kMarker);
    Write<uint16_t>(ack + 4, kTypeAck);
    Write<int32_t>(ack + 6, sequence);
    endpoint_->SendBuf(address, port, kAckSize, ack);
    ackPool_.Release(ack);
}

bool TPackUdp::RememberSeen(const std::string& key)
{
    // Every stored value is 1, so -1 can only mean the key is absent.
    if (seen_.ValueOf(key) != -1)
        return false;
    // The window is first-in first-out: with 5001 keys held, the oldest is forgotten, and a repeat
    // of it would be accepted again.
    if (seen_.Count() >= kSeenWindow) {
        seen_.Remove(seenOrder_.front());
        seenOrder_.pop_front();
    }
    seen_.Add(key, 1);
    seenOrder_.push_back(key);
    return true;
}

void TPackUdp::HandleData(uint32_t address, uint16_t port, const uint8_t* data, size_t length)
{
    if (length < kHeaderSize)
        return;
    const auto fragment = Read<uint16_t>(data + 16);
    // A datagram whose size disagrees with its fragment length is dropped unacknowledged.
    if (length != kHeaderSize + fragment)
        return;
    const auto sequence = Read<int32_t>(data + 6);
    // The acknowledgement precedes the duplicate check, so a resend whose first acknowledgement
    // was lost is acknowledged again and the sender stops resending it.
    SendAck(address, port, sequence);
    if (!RememberSeen(SeenKey(address, port, sequence)))
        return;
    const auto number = Read<uint16_t>(data + 10);
    const auto messageLength = Read<uint16_t>(data + 12);
    const auto offset = Read<uint16_t>(data + 14);
    // A message in one fragment is handed over straight from the datagram, without a copy or any
    // reassembly state.
    if (fragment == messageLength) {
        if (OnReceive)
            OnReceive(address, port, data + kHeaderSize, messageLength);
        return;
    }
    Reassemble(address, port, number, messageLength, offset, data + kHeaderSize, fragment);
}

void TPackUdp::Reassemble(uint32_t address, uint16_t port, uint16_t number, uint16_t messageLength, uint16_t offset,
                          const uint8_t* fragment, uint16_t fragmentLength)
{
    std::lock_guard lock(reassemblyLock_);
    const uint32_t peer = PeerKey(address, port);
    TReassemblyNode* first = nullptr;
    reassembly_.Get(peer, first);
    TReassemblyNode* node = first;
    // Nodes of one sender are told apart by message number.
    while (node && node->number != number)
        node = node->next;
    if (!node) {
        // A fragment that cannot fit its message must not make the channel hold anything.
        if (offset + fragmentLength > messageLength)
            return;
        // Room is made before allocating, so the new node's cost is counted against the bounds.
        MakeRoomFor(address, port, NodeCost(messageLength));
        // MakeRoomFor may have dropped this sender's head node or removed its entry, so the head
        // must be read again.
        first = nullptr;
        reassembly_.Get(peer, first);
        void* block = nodePool_.Alloc(sizeof(TReassemblyNode));
        if (!block)
            return;
        node = new (block) TReassemblyNode{number,         messageLength, 0,      std::vector<uint8_t>(messageLength),
                                           GetTickCount(), nullptr,       nullptr};
        // A new node goes in second place, which leaves the head stored in reassembly_ unchanged.
        if (first) {
            node->prev = first;
            node->next = first->next;
            if (first->next)
                first->next->prev = node;
            first->next = node;
        } else {
            reassembly_.Add(peer, node);
        }
        partialBytes_ += NodeCost(messageLength);
    }
    // Later fragments are checked against the length of the node they join.
    if (offset + fragmentLength > node->length)
        return;
    std::memcpy(node->buffer.data() + offset, fragment, fragmentLength);
    // Bytes are counted, not fragments; repeated fragments were already filtered by the seen
    // window.
    node->received = static_cast<uint16_t>(node->received + fragmentLength);
    if (node->received != node->length)
        return;
    // If the handler throws, the completed node is still released before the exception reaches
    // HandleDatagram.
    try {
        if (OnReceive)
            OnReceive(address, port, node->buffer.data(), node->length);
    } catch (...) {
        DropNode(peer, node);
        throw;
    }
    DropNode(peer, node);
}

// Keeps what senders can make the channel hold bounded: the oldest partial messages give way,
// first the sender's own, then anyone's. Normal traffic never has that much in flight.
void TPackUdp::MakeRoomFor(uint32_t address, uint16_t port, size_t bytes)
{
    const uint32_t peer = PeerKey(address, port);
    const uint32_t now = GetTickCount();
    // The oldest node is the one with the largest wrap-safe age.
    auto oldestOf = [&](TReassemblyNode* chain, TReassemblyNode*& oldest) {
        for (TReassemblyNode* n = chain; n; n = n->next)
            if (!oldest || Elapsed(now, n->created) > Elapsed(now, oldest->created))
                oldest = n;
    };
    while (true) {
        TReassemblyNode* first = nullptr;
        reassembly_.Get(peer, first);
        size_t held = 0;
        for (TReassemblyNode* n = first; n; n = n->next)
            held += NodeCost(n->length);
        // The loop stops once the sender holds nothing, even if the new message alone would exceed
        // the bound.
        if (!first || held + bytes <= kMaxPartialBytesPerPeer)
            break;
        TReassemblyNode* oldest = nullptr;
        oldestOf(first, oldest);
        peerWarnings_.Write(address, "partial message from {:08x}:{} dropped: too much held", address, port);
        DropNode(peer, oldest);
    }
    while (partialBytes_ + bytes > kMaxPartialBytesTotal && reassembly_.Count() > 0) {
        TReassemblyNode* oldest = nullptr;
        uint32_t oldestPeer = 0;
        // oldestPeer is taken whenever the oldest node changes, so DropNode receives the chain
        // that node belongs to.
        for (auto* e = reassembly_.First(); e; e = e->next) {
            TReassemblyNode* before = oldest;
            oldestOf(e->value, oldest);
            if (oldest != before)
                oldestPeer = e->key;
        }
        peerWarnings_.Write(address, "partial message from peer {:08x} dropped: too much held in all", oldestPeer);
        DropNode(oldestPeer, oldest);
    }
}

void TPackUdp::DropNode(uint32_t peer, TReassemblyNode* node)
{
    // For a middle node it is unlinked; for a head with successors, the next node becomes the
    // stored head; a sole node removes the sender's entry.
    if (node->prev) {
        node->prev->next = node->next;
        if (node->next)
            node->next->prev = node->prev;
    } else if (node->next) {
        node->next->prev = nullptr;
        reassembly_.SetValue(peer, node->next);
    } else {
        reassembly_.Remove(peer);
    }
    partialBytes_ -= NodeCost(node->length);
    node->~TReassemblyNode();
    nodePool_.Release(node);
}

void TPackUdp::DoTimer()
{
    // A call that arrives while a pass is still running returns at once.
    if (timerBusy_)
        return;
    timerBusy_ = true;
    const uint32_t now = GetTickCount();
    {
        std::lock_guard lock(sendLock_);
        for (auto* e = pending_.First(); e;) {
            auto* next = e->next;
            TPendingRecord* record = e->value;
            // The wait grows with sendCount: more than 700 ms after the first send, 900 ms after
            // the second, 1100 ms after the third.
            if (Elapsed(now, record->lastSend) > record->sendCount * 200 + 500) {
                endpoint_->SendBuf(record->address, record->port, record->PacketLength(), record->packet);
                std::this_thread::yield();
                record->lastSend = now;
                ++record->sendCount;
            }
            // Checked after the increment, so a record leaves right after its fourth send without
            // waiting for an acknowledgement.
            if (record->sendCount >= kMaxSends) {
                pending_.Remove(e->key);
                recordPool_.Release(record);
            }
            e = next;
        }
    }
    // With the 500 ms timer, this sweeps every 30 seconds for partial messages older than 600000
    // ms.
    if (++timerTicks_ % kSweepEveryTicks == 0)
        ExpirePartials(now);
    timerBusy_ = false;
}

void TPackUdp::ExpirePartials(uint32_t now)
{
    std::lock_guard lock(reassemblyLock_);
    for (auto* e = reassembly_.First(); e;) {
        // Both the next entry and the next node are saved first, because DropNode frees the node
        // and may remove the entry.
        auto* nextEntry = e->next;
        const uint32_t peer = e->key;
        for (TReassemblyNode* node = e->value; node;) {
            TReassemblyNode* next = node->next;
            if (Elapsed(now, node->created) > static_cast<int32_t>(kPartialExpiry))
                DropNode(peer, node);
            node = next;
        }
        e = nextEntry;
    }
}

void TPackUdp::Clear()
{
    seen_.Clear();
    seenOrder_.clear();
    {
        std::lock_guard lock(sendLock_);
        for (auto* e = pending_.First(); e; e = e->next)
            recordPool_.Release(e->value);
        pending_.Clear();
    }
    std::lock_guard lock(reassemblyLock_);
    // Each DropNode removes a node, and the last node of a sender removes the entry, so the loop
    // ends with partialBytes_ back at zero.
    while (auto* e = reassembly_.First())
        DropNode(e->key, e->value);
}

size_t TPackUdp::PendingCount() const
{
    std::lock_guard lock(sendLock_);
    return pending_.Count();
}

size_t TPackUdp::PartialCount() const
{
    std::lock_guard lock(reassemblyLock_);
    size_t count = 0;
    for (auto* e = reassembly_.First(); e; e = e->next)
        for (TReassemblyNode* n = e->value; n; n = n->next)
            ++count;
    return count;
}

size_t TPackUdp::PartialBytes() const
{
    std::lock_guard lock(reassemblyLock_);
    return partialBytes_;
}

} // namespace vlk
