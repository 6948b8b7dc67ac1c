/*
 * Gives every remaining room command of TRoomSession a body that accepts the command's payload
 * bytes and returns at once. The parameter is left unnamed, so no handler here reads its bytes,
 * and a payload of any length, including an empty one, passes through without effect. None of
 * these bodies touches the session, the chat or any user list, and none keeps state, so each one
 * can be given its own parsing without changing the others.
 */
#include "room/RoomSession.h"

// Handlers of the room commands whose features come later: each command already arrives here, so
// its feature fills in this one place.
namespace vlk {

// The mic commands, from positions and the queue to the added time and the closed video, take
// their bytes and return, so no mic position, queue order or mic time changes through these
// bodies.
void TRoomSession::OnMicPositions(const std::vector<uint8_t>&) {}
void TRoomSession::OnMicQueue(const std::vector<uint8_t>&) {}
void TRoomSession::OnTakenOffPrivateMic(const std::vector<uint8_t>&) {}
void TRoomSession::OnUserGotMic(const std::vector<uint8_t>&) {}
void TRoomSession::OnMicTimeAdded(const std::vector<uint8_t>&) {}
void TRoomSession::OnMicQueueMoved(const std::vector<uint8_t>&) {}
void TRoomSession::OnVideoClosed(const std::vector<uint8_t>&) {}
void TRoomSession::OnUserLeftMic(const std::vector<uint8_t>&) {}
void TRoomSession::OnPanelMode(const std::vector<uint8_t>&) {}
void TRoomSession::OnLocalSendAddress(const std::vector<uint8_t>&) {}
void TRoomSession::OnPaidMicEnded(const std::vector<uint8_t>&) {}
// The one-to-one request, answer, refusal and grant are taken here the same way: the bytes stay
// unread and the call returns.
void TRoomSession::OnOneToOneRefused(const std::vector<uint8_t>&) {}
void TRoomSession::OnOneToOneRequest(const std::vector<uint8_t>&) {}
void TRoomSession::OnOneToOneAnswer(const std::vector<uint8_t>&) {}
void TRoomSession::OnOneToOneGranted(const std::vector<uint8_t>&) {}
void TRoomSession::OnMicAddress(const std::vector<uint8_t>&) {}
void TRoomSession::OnViewerLeft(const std::vector<uint8_t>&) {}
void TRoomSession::OnBannedFromPrivateMic(const std::vector<uint8_t>&) {}
void TRoomSession::OnViewerBanAnswer(const std::vector<uint8_t>&) {}
void TRoomSession::OnPaidMicPrice(const std::vector<uint8_t>&) {}
void TRoomSession::OnPaidMicGiftFailed(const std::vector<uint8_t>&) {}
void TRoomSession::OnMicRequestResult(const std::vector<uint8_t>&) {}
void TRoomSession::OnTakeDownResult(const std::vector<uint8_t>&) {}
void TRoomSession::OnHoldUpResult(const std::vector<uint8_t>&) {}
void TRoomSession::OnAddMicTimeResult(const std::vector<uint8_t>&) {}
void TRoomSession::OnMicQueueResult(const std::vector<uint8_t>&) {}
// Recording, restart, mute, settings, admin, kick, address and list commands and their results
// likewise leave every room list and setting as it was.
void TRoomSession::OnRecordRequest(const std::vector<uint8_t>&) {}
void TRoomSession::OnRecordAnswer(const std::vector<uint8_t>&) {}
void TRoomSession::OnRoomRestart(const std::vector<uint8_t>&) {}
void TRoomSession::OnMuteNotice(const std::vector<uint8_t>&) {}
void TRoomSession::OnRoomSettingsChanged(const std::vector<uint8_t>&) {}
void TRoomSession::OnTempAdminRemoved(const std::vector<uint8_t>&) {}
void TRoomSession::OnRoomNotice(const std::vector<uint8_t>&) {}
void TRoomSession::OnKickNotice(const std::vector<uint8_t>&) {}
void TRoomSession::OnTempAdminAdded(const std::vector<uint8_t>&) {}
void TRoomSession::OnAdminAdded(const std::vector<uint8_t>&) {}
void TRoomSession::OnAdminRemoved(const std::vector<uint8_t>&) {}
void TRoomSession::OnUserInformation(const std::vector<uint8_t>&) {}
void TRoomSession::OnKickResult(const std::vector<uint8_t>&) {}
void TRoomSession::OnUserAddress(const std::vector<uint8_t>&) {}
void TRoomSession::OnMuteResult(const std::vector<uint8_t>&) {}
void TRoomSession::OnRoomSettings(const std::vector<uint8_t>&) {}
void TRoomSession::OnManagementList(const std::vector<uint8_t>&) {}
void TRoomSession::OnBlockedAddresses(const std::vector<uint8_t>&) {}
void TRoomSession::OnDeputyOwnerResult(const std::vector<uint8_t>&) {}
void TRoomSession::OnBlockedAddressResult(const std::vector<uint8_t>&) {}
void TRoomSession::OnCloseRoomResult(const std::vector<uint8_t>&) {}
void TRoomSession::OnAdminResult(const std::vector<uint8_t>&) {}
void TRoomSession::OnBlacklistResult(const std::vector<uint8_t>&) {}
// The luxury, loudspeaker, star, seal, gift, balance and exchange commands end the set, and like
// the rest they read nothing from their payload.
void TRoomSession::OnLuxuryList(const std::vector<uint8_t>&) {}
void TRoomSession::OnLoudspeakerNotice(const std::vector<uint8_t>&) {}
void TRoomSession::OnGiftInAllRooms(const std::vector<uint8_t>&) {}
void TRoomSession::OnWeekStarLine(const std::vector<uint8_t>&) {}
void TRoomSession::OnSealPutOn(const std::vector<uint8_t>&) {}
void TRoomSession::OnSealCleared(const std::vector<uint8_t>&) {}
void TRoomSession::OnFireworksShare(const std::vector<uint8_t>&) {}
void TRoomSession::OnLuckyGiftWon(const std::vector<uint8_t>&) {}
void TRoomSession::OnGiftSent(const std::vector<uint8_t>&) {}
void TRoomSession::OnBalance(const std::vector<uint8_t>&) {}
void TRoomSession::OnSealResult(const std::vector<uint8_t>&) {}
void TRoomSession::OnGiftResult(const std::vector<uint8_t>&) {}
void TRoomSession::OnExchangeResult(const std::vector<uint8_t>&) {}
void TRoomSession::OnClearSealResult(const std::vector<uint8_t>&) {}
void TRoomSession::OnGiftValueCredited(const std::vector<uint8_t>&) {}
void TRoomSession::OnPurchaseBalance(const std::vector<uint8_t>&) {}

} // namespace vlk
