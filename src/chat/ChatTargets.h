#pragma once
// The chat frame's target list: "大家" (everybody, number 0) first, then the users the member chose
// as targets, each listed once. The target combo box shows it row for row.
#include <cstdint>
#include <string>
#include <vector>

namespace vlk {

inline constexpr char kEverybody[] = "大家";

class TChatTargets {
public:
    struct TTarget {
        int32_t number = 0;
        std::string nick;
    };

    TChatTargets() : rows_{{0, kEverybody}} {}

    const std::vector<TTarget>& Rows() const { return rows_; }
    // The row of a user number, -1 when it is not listed.
    int IndexOf(int32_t number) const;
    // The row of the user, appended when it is not listed yet (number 0 is row 0).
    int Select(int32_t number, const std::string& nick);
    // Removes the user's row; the row it had, or -1 when it was not listed. Row 0 stays.
    int Remove(int32_t number);
    // The target number of a row: 0 for row 0 and for any row outside the list.
    int32_t Number(int row) const;

private:
    std::vector<TTarget> rows_;
};

} // namespace vlk
