#pragma once
// What a room asks of the hall that holds its tab. The room window implements it.
#include <string>

namespace vlk {

class IRoomHallLink {
public:
    virtual ~IRoomHallLink() = default;
    // Asks the hall to close this room (it shows "退出%d房间：%s").
    virtual void ExitRoom(const std::string& reason) = 0;
    // Something for the local user arrived: the hall draws attention to this room.
    virtual void Attention() = 0;
};

} // namespace vlk
