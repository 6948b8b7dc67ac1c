// Every room message a server sends is read on the GUI thread straight from the network: no parser
// may accept bytes that its accessors then read past, whatever the bytes are. An accessor that reads
// outside the message throws, and the uncaught exception is the finding.
//
// Input: one selector byte, then the message. A message whose envelope names a known code goes to
// that code's parser; anything else goes to the parser the selector picks, with that parser's
// envelope written over the first eight bytes so that its own checks are reached.
#include "room/AdminMessagesIn.h"
#include "room/AdminMessagesOut.h"
#include "room/GiftMessagesIn.h"
#include "room/GiftMessagesOut.h"
#include "room/MicMessagesIn.h"
#include "room/SessionMessagesIn.h"
#include "room/SessionMessagesOut.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace vlk;

using TParser = void (*)(const uint8_t* data, size_t size);

// Parses the bytes as M and, only when the parser accepts them, hands the message to each reader
// in turn through the fold expression. With no readers given, parsing alone is exercised, and a
// rejected message reaches no reader at all.
template <class M, class... Read>
void Parse(const uint8_t* data, size_t size, Read... read)
{
    // Readers run only on an accepted message, so any out-of-bounds read they trigger counts
    // against the parser that let those bytes through, not against a reader given bytes that were
    // already refused.
    if (const auto m = ParseAs<M>(data, size))
        (read(*m), ...);
}

// Parsers whose accepted messages have nothing beyond their fixed fields: their least length is
// checked against every field by the unit tests, so parsing and the last byte are enough here.
template <class M>
void Fixed(const uint8_t* data, size_t size)
{
    // Reads the byte at kMinLength - 1, the last byte the fixed fields cover. For a kMinLength of
    // 20 that is offset 19. If the parser accepted anything shorter, this read falls outside the
    // message and throws.
    Parse<M>(data, size, [](const M& m) { (void)m.u8(M::kMinLength - 1); });
}

// One table row: the command code a message carries and the routine that parses it and reads its
// variable parts. Rows are found by code for enveloped input and by position for the selector
// byte.
struct TEntry {
    int32_t code;
    TParser parse;
};

// Built once, on the first call, and shared by every input. Position matters: the selector byte
// indexes this table, so inserting or reordering rows changes which parser an existing corpus
// input reaches.
const std::vector<TEntry>& Parsers()
{
    static const std::vector<TEntry> parsers = {
        {TKeepAliveAck::kCode, Fixed<TKeepAliveAck>},
        {TEnterAck::kCode,
         [](const uint8_t* d, size_t n) { Parse<TEnterAck>(d, n, [](const TEnterAck& m) { (void)m.Luxury(); }); }},
        {TUserListPage::kCode,
         [](const uint8_t* d, size_t n) {
             // A page holds many users, so each one is visited rather than only the first; a bad
             // count or offset would otherwise hide past the first entry.
             Parse<TUserListPage>(d, n, [](const TUserListPage& m) {
                 // Joining the four strings forces every accessor to run on every user the page
                 // yields.
                 for (const auto& u : m.Users())
                     (void)(u.Nickname() + u.ShownPicture() + u.RoleTitle() + u.LevelTitle());
             });
         }},
        {TUserEntered::kCode,
         [](const uint8_t* d, size_t n) {
             // Goes through the nested user and role views to the title, so each level's offsets
             // into the message are followed.
             Parse<TUserEntered>(d, n, [](const TUserEntered& m) { (void)m.User().RoleData().RoleTitle(); });
         }},
        {TUserLeft::kCode, Fixed<TUserLeft>},
        {TPublicChat::kCode,
         [](const uint8_t* d, size_t n) {
             // Joining the three strings makes each accessor read its part of the message; a
             // cast-away single call would check only one of them.
             Parse<TPublicChat>(d, n, [](const TPublicChat& m) { (void)(m.Text() + m.FontName() + m.SendTime()); });
         }},
        {TPrivateChat::kCode,
         [](const uint8_t* d, size_t n) {
             // Same reads as the public chat, for the private form's own parser and layout.
             Parse<TPrivateChat>(d, n, [](const TPrivateChat& m) { (void)(m.Text() + m.FontName() + m.SendTime()); });
         }},
        {TChatRefused::kCode, Fixed<TChatRefused>},
        {TFunWordNotice::kCode,
         [](const uint8_t* d, size_t n) {
             // Exercises the send-time setter as well as parsing, on a copy, so the accepted
             // message itself is left unchanged.
             Parse<TFunWordNotice>(d, n, [](const TFunWordNotice& m) {
                 // The copy is what gets written, so the setter works on bytes taken from fuzzed
                 // input.
                 TFunWordNotice filled = m;
                 filled.SetSendTime("12:00:00");
             });
         }},
        {TFunWordResult::kCode, Fixed<TFunWordResult>},
        {TAnnouncement::kCode,
         [](const uint8_t* d, size_t n) {
             // The announcement text is its only variable part, so reading it covers what the
             // fixed-length check cannot.
             Parse<TAnnouncement>(d, n, [](const TAnnouncement& m) { (void)m.Text(); });
         }},
        {TDiceResult::kCode, Fixed<TDiceResult>},
        {TGameWin::kCode,
         [](const uint8_t* d, size_t n) { Parse<TGameWin>(d, n, [](const TGameWin& m) { (void)m.GameName(); }); }},
        {TMicAddress::kCode,
         [](const uint8_t* d, size_t n) { Parse<TMicAddress>(d, n, [](const TMicAddress& m) { (void)m.Entry(); }); }},
        {TMicPositions::kCode,
         [](const uint8_t* d, size_t n) {
             Parse<TMicPositions>(d, n, [](const TMicPositions& m) { (void)m.Entries(); });
         }},
        {TMicQueue::kCode,
         [](const uint8_t* d, size_t n) { Parse<TMicQueue>(d, n, [](const TMicQueue& m) { (void)m.Users(); }); }},
        {TMicQueueList::kCode,
         [](const uint8_t* d, size_t n) {
             Parse<TMicQueueList>(d, n, [](const TMicQueueList& m) { (void)m.Users(); });
         }},
        {TUserGotMic::kCode, Fixed<TUserGotMic>},
        {TUserLeftMic::kCode, Fixed<TUserLeftMic>},
        {TPanelMode::kCode, Fixed<TPanelMode>},
        {TTakenOffPrivateMic::kCode, Fixed<TTakenOffPrivateMic>},
        {TMicTimeAdded::kCode,
         [](const uint8_t* d, size_t n) {
             Parse<TMicTimeAdded>(d, n, [](const TMicTimeAdded& m) { (void)m.ActingNickname(); });
         }},
        {TMicQueueMoved::kCode, Fixed<TMicQueueMoved>},
        {TVideoClosed::kCode,
         [](const uint8_t* d, size_t n) {
             Parse<TVideoClosed>(d, n, [](const TVideoClosed& m) { (void)m.Nickname(); });
         }},
        {TLocalSendAddress::kCode, Fixed<TLocalSendAddress>},
        {TMicRequestResult::kCode, Fixed<TMicRequestResult>},
        {TTakeDownResult::kCode, Fixed<TTakeDownResult>},
        {THoldUpResult::kCode, Fixed<THoldUpResult>},
        {TAddMicTimeResult::kCode, Fixed<TAddMicTimeResult>},
        {TMicQueueResult::kCode, Fixed<TMicQueueResult>},
        {TOneToOneRefused::kCode, Fixed<TOneToOneRefused>},
        {TOneToOneRequested::kCode, Fixed<TOneToOneRequested>},
        {TOneToOneAnswered::kCode, Fixed<TOneToOneAnswered>},
        {TOneToOneGranted::kCode, Fixed<TOneToOneGranted>},
        {TPaidMicEnded::kCode,
         [](const uint8_t* d, size_t n) {
             Parse<TPaidMicEnded>(d, n, [](const TPaidMicEnded& m) { (void)m.OwnerNickname(); });
         }},
        {TPrivateMicViewerLeft::kCode, Fixed<TPrivateMicViewerLeft>},
        {TBannedFromPrivateMic::kCode, Fixed<TBannedFromPrivateMic>},
        {TViewerBanAnswer::kCode,
         [](const uint8_t* d, size_t n) {
             Parse<TViewerBanAnswer>(d, n, [](const TViewerBanAnswer& m) { (void)m.ViewerNickname(); });
         }},
        {TPaidMicPrice::kCode, Fixed<TPaidMicPrice>},
        {TPaidMicGiftFailed::kCode, Fixed<TPaidMicGiftFailed>},
        {TRecordRequested::kCode, Fixed<TRecordRequested>},
        {TRecordAnswered::kCode, Fixed<TRecordAnswered>},
        {TUserInformation::kCode,
         [](const uint8_t* d, size_t n) {
             Parse<TUserInformation>(d, n, [](const TUserInformation& m) { (void)m.Profile().Note(); });
         }},
        {TKickResult::kCode, Fixed<TKickResult>},
        {TUserAddress::kCode, Fixed<TUserAddress>},
        {TMuteResult::kCode, Fixed<TMuteResult>},
        {TFavouritesResult::kCode, Fixed<TFavouritesResult>},
        {TRoomSettings::kCode,
         [](const uint8_t* d, size_t n) {
             // Asks for the link address at index 3, so an indexed accessor, not just the fixed
             // fields, reads from the accepted room data.
             Parse<TRoomSettings>(d, n, [](const TRoomSettings& m) { (void)m.Room().LinkAddress(3); });
         }},
        {TRoomSettingsChanged::kCode,
         [](const uint8_t* d, size_t n) {
             Parse<TRoomSettingsChanged>(d, n, [](const TRoomSettingsChanged& m) {
                 // Copies the room out of the message before changing it, so the merge below runs
                 // on a value built from fuzzed bytes.
                 TRoomInfo room = m.Room();
                 // Merges with a default-built room before the style is read, reaching the merge
                 // path as well as the plain accessors.
                 room.KeepAddressOf(TRoomInfo());
                 (void)room.TextStyle();
             });
         }},
        {TBlacklist::kCode,
         [](const uint8_t* d, size_t n) { Parse<TBlacklist>(d, n, [](const TBlacklist& m) { (void)m.Entries(); }); }},
        {TAdminList::kCode,
         [](const uint8_t* d, size_t n) { Parse<TAdminList>(d, n, [](const TAdminList& m) { (void)m.Entries(); }); }},
        {TTempAdminList::kCode,
         [](const uint8_t* d, size_t n) {
             Parse<TTempAdminList>(d, n, [](const TTempAdminList& m) { (void)m.Entries(); });
         }},
        {TBlockedAddressList::kCode,
         [](const uint8_t* d, size_t n) {
             Parse<TBlockedAddressList>(d, n, [](const TBlockedAddressList& m) { (void)m.Entries(); });
         }},
        {TDeputyOwnerResult::kCode,
         [](const uint8_t* d, size_t n) {
             Parse<TDeputyOwnerResult>(d, n, [](const TDeputyOwnerResult& m) { (void)m.Error(); });
         }},
        {TBlockedAddressResult::kCode,
         [](const uint8_t* d, size_t n) {
             Parse<TBlockedAddressResult>(d, n, [](const TBlockedAddressResult& m) { (void)m.Entry(); });
         }},
        {TCloseRoomResult::kCode, Fixed<TCloseRoomResult>},
        {TAddAdminResult::kCode, Fixed<TAddAdminResult>},
        {TRemoveAdminResult::kCode, Fixed<TRemoveAdminResult>},
        {TAddToBlacklistResult::kCode, Fixed<TAddToBlacklistResult>},
        {TRemoveFromBlacklistResult::kCode, Fixed<TRemoveFromBlacklistResult>},
        {TRoomRestart::kCode,
         [](const uint8_t* d, size_t n) {
             Parse<TRoomRestart>(d, n, [](const TRoomRestart& m) { (void)m.Reason(); });
         }},
        {TMuteNotice::kCode, Fixed<TMuteNotice>},
        {TKickNotice::kCode, Fixed<TKickNotice>},
        {TTempAdminAdded::kCode,
         [](const uint8_t* d, size_t n) {
             // Follows the rights view down to an inner permission check, so every nested offset
             // along that chain is read.
             Parse<TTempAdminAdded>(d, n,
                                    [](const TTempAdminAdded& m) { (void)m.Rights().LookUpAddressLevels().Permits(); });
         }},
        {TAdminAdded::kCode,
         [](const uint8_t* d, size_t n) {
             Parse<TAdminAdded>(d, n, [](const TAdminAdded& m) { (void)m.RoleData(); });
         }},
        {TAdminRemoved::kCode,
         [](const uint8_t* d, size_t n) {
             // An indexed flag, index 3, on the rights read from the message, reaching past the
             // first flag.
             Parse<TAdminRemoved>(d, n, [](const TAdminRemoved& m) { (void)m.Rights().FurtherFlag(3); });
         }},
        {TTempAdminRemoved::kCode,
         [](const uint8_t* d, size_t n) {
             Parse<TTempAdminRemoved>(d, n, [](const TTempAdminRemoved& m) { (void)m.User().SealExpiry(); });
         }},
        {TRoomNotice::kCode,
         [](const uint8_t* d, size_t n) { Parse<TRoomNotice>(d, n, [](const TRoomNotice& m) { (void)m.Text(); }); }},
        {TGiftResult::kCode, Fixed<TGiftResult>},
        {TGiftSent::kCode,
         [](const uint8_t* d, size_t n) { Parse<TGiftSent>(d, n, [](const TGiftSent& m) { (void)m.GiftName(); }); }},
        {TLuckyGiftWon::kCode, Fixed<TLuckyGiftWon>},
        {TFireworksShare::kCode,
         [](const uint8_t* d, size_t n) {
             Parse<TFireworksShare>(d, n, [](const TFireworksShare& m) { (void)m.Receivers(); });
         }},
        {TGiftInAllRooms::kCode,
         [](const uint8_t* d, size_t n) {
             Parse<TGiftInAllRooms>(d, n, [](const TGiftInAllRooms& m) { (void)m.RoomName(); });
         }},
        {TLuxuryList::kCode,
         [](const uint8_t* d, size_t n) { Parse<TLuxuryList>(d, n, [](const TLuxuryList& m) { (void)m.Records(); }); }},
        {TLoudspeakerNotice::kCode,
         [](const uint8_t* d, size_t n) {
             // Reads the three strings and then the whole record, so both the field accessors and
             // the record view run on the same accepted bytes.
             Parse<TLoudspeakerNotice>(d, n, [](const TLoudspeakerNotice& m) {
                 (void)(m.MessageText() + m.LinkText() + m.LinkValue());
                 (void)m.Record();
             });
         }},
        {TSealResult::kCode, Fixed<TSealResult>},
        {TClearSealResult::kCode, Fixed<TClearSealResult>},
        {TSealPutOn::kCode, Fixed<TSealPutOn>},
        {TSealCleared::kCode, Fixed<TSealCleared>},
        {TGiftValueCredited::kCode, Fixed<TGiftValueCredited>},
        {TExchangeResult::kCode, Fixed<TExchangeResult>},
        {TBalance::kCode, Fixed<TBalance>},
        {TPurchaseBalance::kCode, Fixed<TPurchaseBalance>},
        // The client's variable messages, as the loopback server reads them.
        {TChat::kCode, [](const uint8_t* d, size_t n) { Parse<TChat>(d, n, [](const TChat& m) { (void)m.Text(); }); }},
        {TPublishNotice::kCode,
         [](const uint8_t* d, size_t n) {
             Parse<TPublishNotice>(d, n, [](const TPublishNotice& m) { (void)m.Text(); });
         }},
        {TLoudspeaker::kCode,
         [](const uint8_t* d, size_t n) {
             Parse<TLoudspeaker>(d, n, [](const TLoudspeaker& m) { (void)(m.Text() + m.Nickname()); });
         }},
    };
    return parsers;
}

} // namespace

// Input layout: byte 0 is the selector; everything after it is the message, which may be empty.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without a selector byte there is nothing to pick a parser with, so an empty input ends
    // before data[0] is read.
    if (size < 1)
        return 0;
    const auto& parsers = Parsers();
    const uint8_t* message = data + 1;
    const size_t length = size - 1;

    // A code is taken only from a valid envelope. Otherwise -1 is searched for, so such input
    // normally goes on to the selector path below.
    const int32_t code = vlk::EnvelopeValid(message, length) ? vlk::CommandCode(message, length) : -1;
    // A linear search where the first row with a matching code wins. If two rows shared a code,
    // only the earlier would ever be reached.
    for (const auto& p : parsers) {
        if (p.code == code) {
            // The known code's own parser sees the message exactly as given, so its envelope check
            // itself runs on real input.
            p.parse(message, length);
            return 0;
        }
    }

    // The selector is reduced modulo the table length, so every byte value picks some row. For a
    // table of 80 rows, selector 200 would pick row 40.
    const TEntry& chosen = parsers[data[0] % parsers.size()];
    // A copy, because the fuzzer's input is const and the envelope is written over its start.
    std::vector<uint8_t> stamped(message, message + length);
    // A message shorter than an envelope is passed on unstamped, so each parser's rejection of
    // short input is also exercised.
    if (stamped.size() >= vlk::kEnvelopeSize) {
        // Builds the envelope in a record: the magic at offset 0 and the chosen code at offset 4,
        // then copies those 8 bytes over the message's start. The rest of the input stays as the
        // body.
        vlk::TRecord envelope(8);
        envelope.setI32(0, vlk::kEnvelopeMagic);
        envelope.setI32(4, chosen.code);
        std::memcpy(stamped.data(), envelope.data(), 8);
    }
    // With the envelope now matching, the parser's own length and field checks are what the fuzzed
    // body meets.
    chosen.parse(stamped.data(), stamped.size());
    return 0;
}
