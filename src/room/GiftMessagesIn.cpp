/*
 * Builds and reads three room messages with variable tails: a fireworks share ending in receiver
 * numbers, a luxury list ending in TLuxuryRecord entries, and a loudspeaker notice. The notice's
 * text area holds the message, link text and link value back to back in GBK. These three texts are
 * cut together so that their sum fits in one room message, and the record's two length fields let
 * a reader find where each part starts.
 */
#include "room/GiftMessagesIn.h"

#include <algorithm>

namespace vlk {
namespace {

// The GBK forms of the three loudspeaker texts, cut in this order to what one message can carry.
struct TLoudspeakerTexts {
    std::string message, linkText, linkValue;
};

TLoudspeakerTexts CutLoudspeakerTexts(std::string_view message, std::string_view linkText, std::string_view linkValue)
{
    // The budget is shared in order. The message takes what it needs up to kRoom, the link text
    // gets what is left, then the link value; for example, if kRoom were 100 and the message 90
    // bytes, the link text could have at most 10.
    constexpr size_t kRoom = kMaxRoomMessage - TLoudspeakerNotice::kMinLength;
    TLoudspeakerTexts texts;
    texts.message = Utf8ToGbkLimited(message, kRoom);
    texts.linkText = Utf8ToGbkLimited(linkText, kRoom - texts.message.size());
    texts.linkValue = Utf8ToGbkLimited(linkValue, kRoom - texts.message.size() - texts.linkText.size());
    return texts;
}

std::string JoinedLoudspeakerTexts(std::string_view message, std::string_view linkText, std::string_view linkValue)
{
    const TLoudspeakerTexts texts = CutLoudspeakerTexts(message, linkText, linkValue);
    return texts.message + texts.linkText + texts.linkValue;
}

} // namespace

TFireworksShare::TFireworksShare(const std::vector<uint32_t>& receivers)
    : TRoomMessage(kCode, kMinLength + 4 * receivers.size())
{
    // The count goes at offset 71, and the receivers' numbers follow from kMinLength at 4 bytes
    // each.
    setI32(71, static_cast<int32_t>(receivers.size()));
    SetNumbersAt(kMinLength, receivers);
}

TLuxuryList::TLuxuryList(const std::vector<TLuxuryRecord>& records)
    : TRoomMessage(kCode, kMinLength + records.size() * TLuxuryRecord::kSize)
{
    setI32(16, static_cast<int32_t>(records.size()));
    SetRecordsAt(kMinLength, records);
}

std::vector<TLuxuryRecord> TLuxuryList::Records() const
{
    if (Count() < 0)
        return {};
    // Count() + 1 records are taken, bounded by how many whole records the message really holds,
    // so a short message is never read past its end; a negative count gives none.
    const int64_t present = static_cast<int64_t>((size() - kMinLength) / TLuxuryRecord::kSize);
    return RecordsAt<TLuxuryRecord>(kMinLength, std::min<int64_t>(int64_t{Count()} + 1, present));
}

TLoudspeakerNotice::TLoudspeakerNotice(std::string_view message, std::string_view linkText, std::string_view linkValue)
    : TRoomMessage(kCode, kMinLength, JoinedLoudspeakerTexts(message, linkText, linkValue))
{
    // The texts are cut again from the same inputs that JoinedLoudspeakerTexts used, so the
    // lengths written here match the joined text stored by the base constructor.
    const TLoudspeakerTexts texts = CutLoudspeakerTexts(message, linkText, linkValue);
    // Offset 98 gets the whole text length, and the record's fields at 43 and 47 get the two link
    // lengths; the message part is whatever comes before the links.
    setU32(98, static_cast<uint32_t>(size() - kMinLength));
    setU32(kRecordOffset + 43, static_cast<uint32_t>(texts.linkText.size()));
    setU32(kRecordOffset + 47, static_cast<uint32_t>(texts.linkValue.size()));
}

bool TLoudspeakerNotice::Fits() const
{
    // The two link lengths are summed in 64 bits, so large values cannot wrap around and pass the
    // check.
    return TextFits(kMinLength, TextLength()) && uint64_t{LinkTextLength()} + LinkValueLength() <= TextLength();
}

void TLoudspeakerNotice::SetRecord(const TLoudspeakerRecord& v)
{
    // The link lengths are saved and written back, so the new record cannot change where this
    // message's text is split.
    const uint32_t linkText = LinkTextLength(), linkValue = LinkValueLength();
    setRaw(kRecordOffset, RecordView(v));
    setU32(kRecordOffset + 43, linkText);
    setU32(kRecordOffset + 47, linkValue);
}

std::string TLoudspeakerNotice::MessageText() const
{
    // The text is message, then link text, then link value. For example, TextLength 20 with link
    // lengths 5 and 3 gives message bytes 0–11, link text 12–16 and link value 17–19, counted from
    // kMinLength.
    return GbkText(kMinLength, TextLength() - LinkTextLength() - LinkValueLength());
}

std::string TLoudspeakerNotice::LinkText() const
{
    return GbkText(kMinLength + TextLength() - LinkTextLength() - LinkValueLength(), LinkTextLength());
}

std::string TLoudspeakerNotice::LinkValue() const
{
    return GbkText(kMinLength + TextLength() - LinkValueLength(), LinkValueLength());
}

} // namespace vlk
