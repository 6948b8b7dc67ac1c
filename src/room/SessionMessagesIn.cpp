/*
 * Builds and reads the variable-length server room messages. The luxury acknowledgement and the
 * user list page carry a count followed by that many fixed-size records. The chat and announcement
 * messages carry GBK text after a fixed part, with its byte length written into the header from
 * the final message size.
 */
#include "room/SessionMessagesIn.h"

#include "room/SessionMessagesOut.h"

#include <algorithm>

namespace vlk {

TEnterAck::TEnterAck(const std::vector<TLuxuryRecord>& luxury)
    : TRoomMessage(kCode, kRecordsOffset + luxury.size() * TLuxuryRecord::kSize)
{
    // The count is written at the same offset that LuxuryCount reads.
    setI32(26, static_cast<int32_t>(luxury.size()));
    SetRecordsAt(kRecordsOffset, luxury);
}

std::vector<TLuxuryRecord> TEnterAck::Luxury() const
{
    // Only whole records count as received: with 3 full records and part of a fourth after offset
    // 34, received is 3, so a count of 5 reads 3 and a count of 2 reads 2.
    const size_t received = size() > kRecordsOffset ? (size() - kRecordsOffset) / TLuxuryRecord::kSize : 0;
    return RecordsAt<TLuxuryRecord>(kRecordsOffset, std::min<int64_t>(LuxuryCount(), static_cast<int64_t>(received)));
}

TUserListPage::TUserListPage(const std::vector<TRoomUser>& users)
    : TRoomMessage(kCode, kMinLength + users.size() * TRoomUser::kSize)
{
    setI32(20, static_cast<int32_t>(users.size()));
    SetRecordsAt(kMinLength, users);
}

// The UTF-8 text is converted and cut to TChat::kMaxText GBK bytes before the message is built.
TPublicChat::TPublicChat(std::string_view text) : TPublicChat(TGbk{Utf8ToGbkLimited(text, TChat::kMaxText)}) {}

TPublicChat::TPublicChat(TGbk text) : TRoomMessage(kCode, kMinLength, text.bytes)
{
    // The length is taken from the bytes actually appended after kMinLength, so it counts GBK
    // bytes, not the UTF-8 input.
    setU32(57, static_cast<uint32_t>(size() - kMinLength));
}

TPublicChat TPublicChat::FromGbk(std::string_view gbk)
{
    return TPublicChat(TGbk{gbk});
}

std::string TPublicChat::Text() const
{
    // The third argument caps the read at kMaxText even when the stored length is larger.
    return GbkText(kMinLength, TextLength(), TChat::kMaxText);
}

TPrivateChat::TPrivateChat(std::string_view text) : TPrivateChat(TGbk{Utf8ToGbkLimited(text, TChat::kMaxText)}) {}

TPrivateChat::TPrivateChat(TGbk text) : TRoomMessage(kCode, kMinLength, text.bytes)
{
    setU32(61, static_cast<uint32_t>(size() - kMinLength));
}

TPrivateChat TPrivateChat::FromGbk(std::string_view gbk)
{
    return TPrivateChat(TGbk{gbk});
}

std::string TPrivateChat::Text() const
{
    return GbkText(kMinLength, TextLength(), TChat::kMaxText);
}

TAnnouncement::TAnnouncement(std::string_view text)
    : TRoomMessage(kCode, kMinLength, Utf8ToGbkLimited(text, kMaxRoomMessage - kMinLength))
{
    // Limiting the text to kMaxRoomMessage minus the fixed part keeps the whole announcement
    // within kMaxRoomMessage.
    setI32(217, static_cast<int32_t>(size() - kMinLength));
}

} // namespace vlk
