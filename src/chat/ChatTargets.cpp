/*
 * Keeps the target rows in a vector searched front to back by number. Select appends only numbers
 * that are not listed yet, so each number appears once. Remove refuses row 0, so everybody always
 * stays first.
 */
#include "chat/ChatTargets.h"

namespace vlk {

int TChatTargets::IndexOf(int32_t number) const
{
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].number == number)
            return static_cast<int>(i);
    return -1;
}

int TChatTargets::Select(int32_t number, const std::string& nick)
{
    const int row = IndexOf(number);
    if (row >= 0)
        return row;
    rows_.push_back({number, nick});
    return static_cast<int>(rows_.size()) - 1;
}

int TChatTargets::Remove(int32_t number)
{
    const int row = IndexOf(number);
    // Row 0 (everybody) and -1 (not listed) both give -1 and leave the list alone.
    if (row <= 0)
        return -1;
    rows_.erase(rows_.begin() + row);
    return row;
}

int32_t TChatTargets::Number(int row) const
{
    return row > 0 && static_cast<size_t>(row) < rows_.size() ? rows_[row].number : 0;
}

} // namespace vlk
