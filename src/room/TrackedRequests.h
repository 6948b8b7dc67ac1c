#pragma once
// The room's requests that wait for an answer: which answers end the wait, where each answer
// carries the tag of its request, and what the member reads when no answer came in time.
#include "room/RoomCommands.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vlk {

struct TTrackedAnswer {
    int32_t Code = 0;
    size_t TagOffset = 0;
};

struct TTrackedRequest {
    int32_t Request;
    std::array<TTrackedAnswer, 2> Answers;
    // What failed, between "网络超时!" and "请稍候再试!"; "{}" stands for the tag.
    const char* Failure;
};

inline constexpr TTrackedRequest kTrackedRequests[] = {
    {roomcmd::kUserInformation, {{{roomcmd::kUserInformationAnswer, 20}}}, "查看用户({})信息失败!"},
    {roomcmd::kKick, {{{roomcmd::kKickResult, 21}}}, "踢用户({})出房间时失败!"},
    {roomcmd::kUserAddress, {{{roomcmd::kUserAddressAnswer, 20}}}, "查看用户({})IP失败！"},
    {roomcmd::kMute, {{{roomcmd::kMuteResult, 21}}}, ""},
    {roomcmd::kGift, {{{roomcmd::kGiftResult, 20}}}, "给用户({})送礼失败!"},
    {roomcmd::kFunWord, {{{roomcmd::kFunWordResult, 20}}}, ""},
    {roomcmd::kExchangeGifts, {{{roomcmd::kExchangeResult, 8}}}, "兑换礼品不成功!"},
    {roomcmd::kOneToOneRequest,
     {{{roomcmd::kOneToOneRefused, 51}, {roomcmd::kOneToOneGranted, 20}}},
     "打开用户({})私麦失败!"},
    {roomcmd::kMicRequest, {{{roomcmd::kMicRequestResult, 8}, {roomcmd::kLocalSendAddress, 32}}}, "请求上麦无应答!"},
};

constexpr const TTrackedRequest* FindTrackedRequest(int32_t request)
{
    for (const TTrackedRequest& tracked : kTrackedRequests)
        if (tracked.Request == request)
            return &tracked;
    return nullptr;
}

constexpr bool IsTrackedRequest(int32_t request)
{
    return FindTrackedRequest(request) != nullptr;
}

} // namespace vlk
